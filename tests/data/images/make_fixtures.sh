#!/usr/bin/env bash
# Makes the picture fixtures of the image reader tests with third-party
# writers (ImageMagick, netpbm, libjpeg-turbo's cjpeg) and, beside each, what
# an independent decoder makes of it (netpbm, ImageMagick, djpeg), as PPM/PGM
# (top row first) or raw RGBA. Run from anywhere; writes into this folder.
# Needs: imagemagick netpbm libjpeg-turbo-progs.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
rm -f ./*.bmp ./*.pcx ./*.dds ./*.jpg ./*.ppm ./*.pgm ./*.rgba
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Source pictures: a deterministic plasma per size, and quantised copies.
source() { # width height -> $tmp/src_WxH.ppm
    convert -size "$1x$2" -seed 7 plasma:red-blue -depth 8 "$tmp/src_$1x$2.ppm"
}
for size in "1 1" "3 5" "17 13" "257 129" "256 256" "16 16" "16 8"; do source $size; done
colours() { convert "$tmp/src_$1.ppm" -colors "$2" +dither -depth 8 "$tmp/q$2_$1.ppm"; }

# BMP: ImageMagick and netpbm writers; netpbm's bmptopnm as the reference
# (ImageMagick for the netpbm-written ones and for the RLE files, whose
# ImageMagick runs end past the row, which bmptopnm refuses).
bmp_ref() { bmptopnm "$1.bmp" 2>/dev/null > "$1.ppm"; }
bmp_ref_im() { convert "$1.bmp" -depth 8 ppm:"$1.ppm"; }
# 16 x 8 for the upload tests that count the mip levels of a power-of-two picture.
for size in 1x1 3x5 17x13 257x129 16x8; do
    convert "$tmp/src_$size.ppm" BMP3:"bmp24_$size.bmp"; bmp_ref "bmp24_$size"
done
convert "$tmp/src_3x5.ppm" -alpha set -channel A -evaluate set 50% +channel -define bmp3:alpha=true \
    BMP3:bmp32_3x5.bmp; bmp_ref bmp32_3x5
colours 17x13 200; convert "$tmp/q200_17x13.ppm" -type palette -compress none BMP3:bmp8_17x13.bmp; bmp_ref bmp8_17x13
colours 17x13 16; ppmtobmp -bpp 4 "$tmp/q16_17x13.ppm" 2>/dev/null > bmp4_17x13.bmp; bmp_ref_im bmp4_17x13
colours 3x5 16; ppmtobmp -bpp 4 "$tmp/q16_3x5.ppm" 2>/dev/null > bmp4_3x5.bmp; bmp_ref_im bmp4_3x5
colours 17x13 2; ppmtobmp -bpp 1 "$tmp/q2_17x13.ppm" 2>/dev/null > bmp1_17x13.bmp; bmp_ref_im bmp1_17x13
ppmtobmp -os2 -bpp 8 "$tmp/q16_17x13.ppm" 2>/dev/null > os2_8_17x13.bmp; bmp_ref_im os2_8_17x13
ppmtobmp -os2 -bpp 24 "$tmp/src_3x5.ppm" 2>/dev/null > os2_24_3x5.bmp; bmp_ref_im os2_24_3x5
colours 257x129 12
convert "$tmp/q12_257x129.ppm" -type palette -compress RLE BMP3:rle8_257x129.bmp; bmp_ref_im rle8_257x129
convert "$tmp/q200_17x13.ppm" -type palette -compress RLE BMP3:rle8_17x13.bmp; bmp_ref_im rle8_17x13

# PCX: ImageMagick (24-bit planes, 8-bit with the palette at the end) and
# netpbm (1 bit, 4 planes); references from the other tool.
pcx_ref() { pcxtoppm "$1.pcx" > "$1.ppm" 2>/dev/null; }
pcx_ref_im() { convert "$1.pcx" -depth 8 ppm:"$1.ppm"; }
for size in 1x1 3x5 17x13 16x8; do
    convert "$tmp/src_$size.ppm" PCX:"pcx24_$size.pcx"; pcx_ref "pcx24_$size"
done
convert "$tmp/q200_17x13.ppm" -type palette PCX:pcx8_17x13.pcx; pcx_ref pcx8_17x13
convert "$tmp/q12_257x129.ppm" -type palette PCX:pcx8_257x129.pcx; pcx_ref pcx8_257x129
ppmtopcx -planes 4 "$tmp/q16_17x13.ppm" 2>/dev/null > pcx4planes_17x13.pcx; pcx_ref_im pcx4planes_17x13
# ImageMagick shows 1-bit files black and white whatever their header palette
# says; pcxtoppm uses the palette.
ppmtopcx "$tmp/q2_17x13.ppm" 2>/dev/null > pcx1_17x13.pcx; pcx_ref pcx1_17x13

# DDS: ImageMagick's writer (it writes DXT1 and DXT5 only; the tests derive a
# DXT3 file from the DXT5 one); its own reader gives the reference of level 0
# as raw RGBA (the compressed blocks themselves are compared exactly).
convert "$tmp/src_256x256.ppm" -define dds:compression=dxt1 dxt1_256x256.dds
# Without an alpha channel it would write DXT1 whatever is asked.
convert "$tmp/src_16x16.ppm" -alpha set -define dds:compression=dxt5 dxt5_16x16.dds
convert "$tmp/src_17x13.ppm" -define dds:compression=dxt1 -define dds:mipmaps=0 dxt1_17x13.dds
for f in dxt5_16x16 dxt1_17x13; do convert "$f.dds[0]" -depth 8 rgba:"$f.rgba"; done

# JPEG: cjpeg (baseline unless said otherwise); the reference is djpeg with
# the floating-point inverse DCT and plain replication upsampling.
jpeg() { # name source cjpeg-options...
    local name=$1 src=$2; shift 2
    cjpeg -quality 85 "$@" "$src" > "$name.jpg"
}
jpeg_ref() { djpeg -dct float -nosmooth -pnm "$1.jpg" > "$1.$2"; }
jpeg jpeg444_17x13 "$tmp/src_17x13.ppm" -sample 1x1; jpeg_ref jpeg444_17x13 ppm
jpeg jpeg420_17x13 "$tmp/src_17x13.ppm" -sample 2x2; jpeg_ref jpeg420_17x13 ppm
jpeg jpeg422_3x5 "$tmp/src_3x5.ppm" -sample 2x1; jpeg_ref jpeg422_3x5 ppm
jpeg jpeg411_17x13 "$tmp/src_17x13.ppm" -sample 4x1; jpeg_ref jpeg411_17x13 ppm
jpeg jpeg12_17x13 "$tmp/src_17x13.ppm" -sample 1x2; jpeg_ref jpeg12_17x13 ppm
jpeg jpeg420_16x8 "$tmp/src_16x8.ppm" -sample 2x2; jpeg_ref jpeg420_16x8 ppm
jpeg jpeg444_1x1 "$tmp/src_1x1.ppm" -sample 1x1; jpeg_ref jpeg444_1x1 ppm
jpeg grey_17x13 "$tmp/src_17x13.ppm" -grayscale; jpeg_ref grey_17x13 pgm
# Wider pictures of every sampling, for the exact-output checksums: rows long
# enough for the vector paths and sizes that are not whole MCUs; 3 x 1 has no
# power-of-two ratio, and in cb22 the Cb plane has the largest factors.
for sample in 444:1x1 422:2x1 411:4x1 12:1x2 420:2x2 31:3x1 42:4x2 cb22:1x1,2x2,1x1; do
    jpeg "jpeg${sample%%:*}_257x129" "$tmp/src_257x129.ppm" -sample "${sample#*:}"
done
jpeg grey_257x129 "$tmp/src_257x129.ppm" -grayscale
# Restart marker after every MCU (not every MCU row).
jpeg restart_257x129 "$tmp/src_257x129.ppm" -sample 2x2 -restart 1B; jpeg_ref restart_257x129 ppm
# Baseline, but each component in a scan of its own.
printf '0;\n1;\n2;\n' > "$tmp/scans.txt"
jpeg scans_17x13 "$tmp/src_17x13.ppm" -sample 2x2 -scans "$tmp/scans.txt"; jpeg_ref scans_17x13 ppm
# Refused kinds.
jpeg progressive_17x13 "$tmp/src_17x13.ppm" -progressive
jpeg arithmetic_17x13 "$tmp/src_17x13.ppm" -arithmetic
