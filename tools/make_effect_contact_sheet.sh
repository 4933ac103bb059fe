#!/usr/bin/env bash
# Makes docs/effects-library.png, the README's contact sheet of the effect
# library: the reference picture of every effect in Data/Effects
# (tests/data/pictures/library_<name>.png, stored by
# tests/data/pictures/make_references.sh), in a grid with their names.
# Needs ImageMagick's montage.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
pictures=()
for file in Data/Effects/*.xml; do
  name=$(basename "$file" .xml)
  picture=tests/data/pictures/library_$name.png
  [ -f "$picture" ] || { echo "no reference picture $picture" >&2; exit 1; }
  pictures+=(-label "${name//_/ }" "$picture")
done
montage "${pictures[@]}" -tile 4x -geometry +4+4 -background '#202020' -fill '#e0e0e0' \
  -font DejaVu-Sans -pointsize 14 -strip docs/effects-library.png
echo "wrote docs/effects-library.png"
