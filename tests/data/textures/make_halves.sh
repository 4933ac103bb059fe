#!/usr/bin/env bash
# Makes the pictures that show which way up a model's texture is drawn: 16 x 16,
# the top half red and the bottom half blue, in every format texture loading
# takes (the engine's own BMP, PCX, DDS and JPEG readers, and PNG, TGA and GIF
# through SDL_image; TGA stored either way up). Written by ImageMagick; run
# from anywhere.
# Needs: imagemagick.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 16x8 xc:'#ff0000' -size 16x8 xc:'#0000ff' -append +repage -depth 8 "$tmp/halves.ppm"
convert "$tmp/halves.ppm" -define png:color-type=2 -define png:exclude-chunks=date,time PNG24:halves.png
convert "$tmp/halves.ppm" -type TrueColor TGA:halves.tga
# The same with the top row stored first (origin bit set in the header).
convert "$tmp/halves.ppm" -type TrueColor -orient TopLeft TGA:halves_top.tga
convert "$tmp/halves.ppm" GIF:halves.gif
convert "$tmp/halves.ppm" -quality 95 -sampling-factor 2x2 JPEG:halves.jpg
convert "$tmp/halves.ppm" -type TrueColor BMP3:halves.bmp
convert "$tmp/halves.ppm" PCX:halves.pcx
convert "$tmp/halves.ppm" -define dds:compression=dxt1 DDS:halves.dds
