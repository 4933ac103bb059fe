#!/usr/bin/env bash
# A program built only against the installed engine: examples/hello is
# configured with find_package(Morva) against a fresh cmake --install of the
# build, also compiled and linked with pkg-config's flags alone, and run for
# one frame on the display in DISPLAY; its screenshot must show the text and
# the picture where the program puts them. Then F12 and Escape in a run of
# its own.
# The frame is also compared with its reference picture, tests/data/pictures/
# hello.png, by COMPARE (the tests' picture comparison as a program).
#   HelloTest.sh BUILD_DIR COMPARE
set -u
BUILD=$(cd "$1" && pwd)
COMPARE=$(readlink -f "$2")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/morva-hello.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
P=$WORK/prefix
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
step() { local log=$WORK/step.log; "$@" >"$log" 2>&1 || { echo "FAILED: $*"; tail -20 "$log"; exit 1; }; }

step cmake --install "$BUILD" --prefix "$P"
# Nothing of the source tree may be visible to the program: only the prefix.
step cmake -S "$ROOT/examples/hello" -B "$WORK/build" -DCMAKE_PREFIX_PATH="$P" -DCMAKE_BUILD_TYPE=Release
step cmake --build "$WORK/build"
PKG_CONFIG_PATH=$P/lib/pkgconfig step sh -c \
  "g++ -std=c++17 '$ROOT/examples/hello/main.cpp' -o '$WORK/hello-pkg-config' \$(pkg-config --cflags --libs morva)"

# One frame; the program runs from its build folder, where the build put
# shaders/, Data/Font/ and its picture.
cd "$WORK/build"
SDL_AUDIODRIVER=dummy ./hello --frames 1 --frame-time 16 --screenshot "$WORK/shot.png" >"$WORK/run.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { fail "hello ended with status $status"; tail -20 "$WORK/run.log"; }
[ -f "$WORK/shot.png" ] || { fail "no screenshot"; exit 1; }
[ "$(identify -format '%wx%h' "$WORK/shot.png")" = 640x480 ] || fail "screenshot is $(identify -format '%wx%h' "$WORK/shot.png"), not 640x480"
# The whole frame against its reference, with the examples' tolerance: a
# channel 4 off, one pixel in ten thousand.
"$COMPARE" hello "$WORK/shot.png" 4 0.0001 || fail "hello's frame differs from its reference picture"

# Bad arguments end it with status 2 before any window opens.
for arguments in "--frames 0" "--frame-time x" "--screenshot" "--colour red"; do
  timeout 20 ./hello $arguments >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "hello $arguments: status $status, expected 2"
done

# "min max" of each of r, g, b (0..255) over a rectangle X Y W H.
range() {
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -format \
    '%[fx:int(255*minima.r+.5)] %[fx:int(255*maxima.r+.5)] %[fx:int(255*minima.g+.5)] %[fx:int(255*maxima.g+.5)] %[fx:int(255*minima.b+.5)] %[fx:int(255*maxima.b+.5)]' info:
}
# A rectangle all of one colour: expect_colour WHAT R G B X Y W H (each
# channel within 2 of the colour).
expect_colour() {
  local what=$1 want=("$2" "$3" "$4") got c
  got=($(range "$5" "$6" "$7" "$8"))
  for c in 0 1 2; do
    if [ $((got[c * 2])) -lt $((want[c] - 2)) ] || [ $((got[c * 2 + 1])) -gt $((want[c] + 2)) ]; then
      fail "$what: channel $c spans ${got[c * 2]}..${got[c * 2 + 1]}, expected ${want[c]}"
      return
    fi
  done
}
BACKGROUND="26 26 51"  # the clear colour 0.1, 0.1, 0.2

# The picture: 64 x 64 in the middle of the window, from (288, 208), red,
# green, blue and yellow quadrants, its first and last rows and columns inside.
expect_colour "sprite top-left quadrant" 255 0 0 288 208 32 32
expect_colour "sprite top-right quadrant" 0 255 0 320 208 32 32
expect_colour "sprite bottom-left quadrant" 0 0 255 288 240 32 32
expect_colour "sprite bottom-right quadrant" 255 255 0 320 240 32 32
expect_colour "row above the sprite" $BACKGROUND 280 207 80 1
expect_colour "row below the sprite" $BACKGROUND 280 272 80 1
expect_colour "column left of the sprite" $BACKGROUND 287 200 1 80
expect_colour "column right of the sprite" $BACKGROUND 352 200 1 80

# The text "Hello, Morva!" in white at (24, 24), twice the font's size: 13
# glyphs 24 pixels apart, 32 pixels high. Its first glyph, an H, has bright
# pixels in its cell; the text covers part of its box; all around is background.
set -- $(range 24 24 32 32)
[ "$2" -ge 240 ] && [ "$4" -ge 240 ] && [ "$6" -ge 240 ] || fail "no white in the first glyph's cell: $*"
covered=$(convert "$WORK/shot.png" -crop 312x32+24+24 +repage -colorspace gray -threshold 50% -format '%[fx:int(1000*mean)]' info:)
[ "$covered" -ge 50 ] && [ "$covered" -le 400 ] || fail "bright share of the text's box is $covered/1000, expected 50..400"
expect_colour "left of the text" $BACKGROUND 0 0 24 200
expect_colour "above the text" $BACKGROUND 0 0 640 24
expect_colour "below the text" $BACKGROUND 0 60 640 140
expect_colour "right of the text" $BACKGROUND 340 0 300 200

# Interactive: F12 saves the first free screenshot-N.png and names it,
# Escape ends the program with status 0.
: >screenshot-1.png
SDL_AUDIODRIVER=dummy ./hello >"$WORK/keys.log" 2>&1 &
pid=$!
window=
for i in $(seq 100); do
  window=$(xdotool search --name "Morva Engine - Hello" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
# Without a window manager the keys go where the pointer is, or to the window
# given the focus: another test may have left the pointer anywhere.
[ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key F12
for i in $(seq 100); do grep -q screenshot-2.png "$WORK/keys.log" && break; sleep 0.1; done
xdotool key Escape
for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "hello still runs after Escape"
  kill "$pid"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "hello ended on Escape with status $status"
grep -qx "Saved screenshot-2.png" "$WORK/keys.log" || fail "F12 did not print \"Saved screenshot-2.png\": $(tail -3 "$WORK/keys.log")"
[ "$(identify -format '%wx%h' screenshot-2.png 2>/dev/null)" = 640x480 ] || fail "F12 left no 640 x 480 screenshot-2.png"

echo "$failures failed"
[ "$failures" -eq 0 ]
