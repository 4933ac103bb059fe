#!/usr/bin/env bash
# Makes the texture-loading fixtures with ImageMagick, and beside each picture
# the raw RGBA bytes ImageMagick itself decodes from it (.rgba), top row first.
set -euo pipefail
cd "$(dirname "$0")"
# 2x2 without alpha: SDL pads its rows to 4 bytes, the upload must not.
convert -size 2x2 xc:black -fill '#ff0000' -draw 'point 0,0' -fill '#00ff00' -draw 'point 1,0' \
        -fill '#0000ff' -draw 'point 0,1' -fill '#ffffff' -draw 'point 1,1' -define png:color-type=2 PNG24:rgb2x2.png
# 4x4 with alpha.
convert -size 4x4 xc:'rgba(10,20,30,1.0)' -fill 'rgba(200,100,50,0.5)' -draw 'rectangle 0,0 1,3' \
        -fill 'rgba(255,255,0,0)' -draw 'point 3,3' PNG32:rgba4x4.png
# 4x4 palette and grey pictures, which SDL_image hands over as 8-bit surfaces.
convert -size 4x4 xc:'#336699' -fill '#cc0000' -draw 'rectangle 0,0 3,1' -type Palette PNG8:palette4x4.png
convert -size 4x4 gradient:white-black -colorspace Gray -define png:color-type=0 -depth 8 grey4x4.png
# 4x4 of one colour at alpha 127, for a model picture that must still draw opaque.
convert -size 4x4 xc:'rgba(230,40,40,0.5)' PNG32:halfalpha4x4.png
# 64x32 picture for sprites: left half red, right half blue, opaque.
convert -size 32x32 xc:red -size 32x32 xc:blue +append +repage -define png:color-type=2 PNG24:sprite64x32.png
for f in rgb2x2 rgba4x4 palette4x4 grey4x4; do
  convert "$f.png" -depth 8 rgba:"$f.rgba"
done
