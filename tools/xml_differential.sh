#!/usr/bin/env bash
# Compares the XML reader of the working tree with the one of a git revision:
# both print error code, line, column and the whole tree for the XML
# fixtures, the fuzz seed corpora, generated real-text documents (also cut
# short at many places) and random documents, under both stepping tables and
# four first-tag settings; the outputs must be byte-identical.
#   tools/xml_differential.sh REVISION [compiler flags...]
# e.g. tools/xml_differential.sh main -O1 -fsanitize=address,undefined
# DIFF_RANDOM sets the number of random documents (30000 by default).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
revision=${1:?git revision of the reference reader}
shift
flags=("$@")
[ ${#flags[@]} -eq 0 ] && flags=(-O2)
work=$(mktemp -d /tmp/morva-xml-differential.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/old"
git archive "$revision" engine/models/xml | tar -x -C "$work/old"
g++ -std=c++17 "${flags[@]}" -I"$work/old/engine" -Ibench tools/XmlDifferential.cpp "$work"/old/engine/models/xml/*.cpp -o "$work/old-reader" &
g++ -std=c++17 "${flags[@]}" -Iengine -Ibench tools/XmlDifferential.cpp engine/models/xml/*.cpp -o "$work/new-reader"
wait $!
inputs=$(find tests/data/xml fuzz/corpus/XmlParse fuzz/corpus/EngineModelRead Data -type f \( -name '*.xml' -o -path '*corpus*' \) | sort)
# shellcheck disable=SC2086
"$work/old-reader" $inputs > "$work/old.out"
# shellcheck disable=SC2086
"$work/new-reader" $inputs > "$work/new.out"
if cmp "$work/old.out" "$work/new.out"; then
  echo "Identical: $(grep -c '^== ' "$work/new.out") parses, $(wc -c < "$work/new.out") bytes of output"
else
  diff "$work/old.out" "$work/new.out" | head -20
  exit 1
fi
