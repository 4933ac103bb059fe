#!/usr/bin/env bash
# Makes the pictures of every awkward size that texture loading must upload
# whole: sides that are odd, 1 pixel, or not a power of two, in each kind of
# file SDL_image hands over (PNG RGB, RGBA and grey, TGA 24-bit stored bottom
# row first and 32-bit stored top row first). Each pixel has its own colour
# (a plasma), so a row or column out of place shows; beside each picture, the
# raw RGBA bytes ImageMagick itself decodes from it (.rgba), top row first.
# Written into sizes/ by ImageMagick; run from anywhere.
# Needs: imagemagick.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
mkdir -p sizes
cd sizes
rm -f ./*.png ./*.tga ./*.rgba
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
plasma() { # size -> $tmp/SIZE.ppm
    convert -size "$1" -seed 11 plasma:yellow-purple -depth 8 "$tmp/$1.ppm"
}
no_dates=(-define png:exclude-chunks=date,time)
for size in 1x1 1x6 7x1 3x5 10x16 12x16 17x13; do
    plasma "$size"
    convert "$tmp/$size.ppm" -define png:color-type=2 "${no_dates[@]}" PNG24:"rgb_$size.png"
done
for size in 1x6 3x5 10x16; do
    # Alpha falling from opaque at the top to nearly clear at the bottom.
    convert "$tmp/$size.ppm" \( -size "$size" gradient:white-gray10 \) -alpha off -compose CopyOpacity \
        -composite -define png:color-type=6 "${no_dates[@]}" PNG32:"rgba_$size.png"
    convert "$tmp/$size.ppm" -colorspace Gray -define png:color-type=0 -depth 8 "${no_dates[@]}" "grey_$size.png"
    convert "$tmp/$size.ppm" -type TrueColor TGA:"rgb_$size.tga"
    convert "rgba_$size.png" -type TrueColorAlpha -orient TopLeft TGA:"rgba_$size.tga"
done
for f in ./*.png ./*.tga; do
    convert "$f" -depth 8 rgba:"${f%.*}_${f##*.}.rgba"
done
