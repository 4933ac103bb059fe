#!/usr/bin/env bash
# Writes the TGA reader's test pictures with ImageMagick from raw pixel bytes
# given here, so the tests can state every expected pixel. ImageMagick stores
# the rows in the order given (with a bottom-left origin flag), so the first
# row listed is the first row in the file: the reader's row 0.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

# 3 x 2, odd width so a 24-bit row is 9 bytes (not a multiple of 4).
# Row 0: red, (10,20,30), (200,100,50). Row 1: green, blue, white.
RGB_3x2='\xff\x00\x00\x0a\x14\x1e\xc8\x64\x32\x00\xff\x00\x00\x00\xff\xff\xff\xff'
# The same with alpha 64, 1, 254 / 255, 128, 0.
RGBA_3x2='\xff\x00\x00\x40\x0a\x14\x1e\x01\xc8\x64\x32\xfe\x00\xff\x00\xff\x00\x00\xff\x80\xff\xff\xff\x00'
# 6 x 2. Row 0: red x 3, yellow, green, (48,32,16); the encoder writes it as a
# run packet 130 (3 copies) and a raw packet 2 (3 pixels).
# Row 1: blue x 3, then (1,2,3), (4,5,6), (7,8,9).
RGB_6x2='\xff\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\x00\x00\xff\x00\x30\x20\x10\x00\x00\xff\x00\x00\xff\x00\x00\xff\x01\x02\x03\x04\x05\x06\x07\x08\x09'
# The same with alpha: row 0 255 x 3, 0, 128, 7; row 1 10, 10, 10, 1, 2, 3.
RGBA_6x2='\xff\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\xff\xff\x00\x00\x00\xff\x00\x80\x30\x20\x10\x07\x00\x00\xff\x0a\x00\x00\xff\x0a\x00\x00\xff\x0a\x01\x02\x03\x01\x04\x05\x06\x02\x07\x08\x09\x03'

make() { # bytes, size, raw format, type, compression, output, extra options...
    local bytes=$1 size=$2 raw=$3 type=$4 compression=$5 out=$6
    shift 6
    printf "$bytes" | convert -size "$size" -depth 8 "$raw:-" -type "$type" -compress "$compression" "$@" "$out"
}

make "$RGB_3x2"  3x2 rgb  TrueColor      None raw24.tga
make "$RGBA_3x2" 3x2 rgba TrueColorAlpha None raw32.tga
make "$RGB_3x2"  3x2 rgb  TrueColor      None raw24_id.tga -set comment "Morva fixture"
make "$RGB_6x2"  6x2 rgb  TrueColor      RLE  rle24.tga
make "$RGBA_6x2" 6x2 rgba TrueColorAlpha RLE  rle32.tga
# Any other type the reader must refuse: a colour-mapped picture.
make "$RGB_3x2"  3x2 rgb  Palette        None palette.tga
