#!/bin/sh
# Makes the UTF-16 forms of model.xml with iconv, each behind its
# byte-order mark. Run from this folder.
set -e
printf '\377\376' > model-utf16le.xml
iconv -f UTF-8 -t UTF-16LE model.xml >> model-utf16le.xml
printf '\376\377' > model-utf16be.xml
iconv -f UTF-8 -t UTF-16BE model.xml >> model-utf16be.xml
printf '\357\273\277' > model-bom.xml
cat model.xml >> model-bom.xml
: > empty.xml
