#!/usr/bin/env bash
# Stores the reference pictures the picture tests compare with, drawn anew:
#   tests/data/pictures/make_references.sh            every picture
#   tests/data/pictures/make_references.sh demo gui   only these
# (names: demo, hello, effects_computed, library_<effect> for each effect of
# Data/Effects (library_fire, ...), and the examples' names in
# tests/examples/gl/ExamplePictureTest.cpp).
# Run it after a change that is meant to change what is drawn, then look at
# every picture it stored before committing it. The tests never store one.
# Needs a build with the tests (./run build) and Xvfb; draws on a private one.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../../.."
BUILD=${MORVA_BUILD_DIR:-build}
names=${*:-all}

fifo=$(mktemp -u /tmp/morva-references.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
export MORVA_WRITE_REFERENCES=$names SDL_AUDIODRIVER=dummy

status=0
"$BUILD/tests/gltest_core" --gtest_filter='DemoPicture.*' || status=1
"$BUILD/tests/gltest_examples" --gtest_filter='Examples/ExamplePictures.*' || status=1
"$BUILD/tests/gltest_effects" --gtest_filter='EffectComputedDrawTest.*Reference*' || status=1
"$BUILD/tests/gltest_effects" --gtest_filter='Library/EffectLibraryTest.*' || status=1
# hello, built against an install of the build: its test stores the picture.
case " $names " in
  *" all "* | *" hello "*)
    bash tests/package/HelloTest.sh "$BUILD" "$BUILD/tests/compare_picture" >/dev/null || true ;;
esac
echo
echo "Look at each picture stored above before committing it."
exit $status
