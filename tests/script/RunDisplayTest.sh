#!/usr/bin/env bash
# Which display the run script gives the tests and the demo, with a private
# Xvfb standing in for a person's desktop.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
checks=0
failures=0
expect() {
  local what=$1 actual=$2 expected=$3
  checks=$((checks + 1))
  if [ "$actual" != "$expected" ]; then
    echo "FAILED: $what: got '$actual', expected '$expected'"
    failures=$((failures + 1))
  fi
}

fifo=$(mktemp -u /tmp/morva-desktop.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
desktopPid=$!
trap 'kill $desktopPid 2>/dev/null; wait $desktopPid 2>/dev/null' EXIT
read -r -t 20 number <"$fifo" || { echo "Xvfb did not start"; exit 1; }
rm -f "$fifo"
DESKTOP=":$number"
for i in $(seq 100); do DISPLAY=$DESKTOP xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$DESKTOP xdotool mousemove 100 100
pointer() { DISPLAY=$1 xdotool getmouselocation | sed 's/ screen.*//'; }

# Runs a function of the run script in a shell of its own with DISPLAY set to
# the desktop; prints that shell's DISPLAY afterwards, then $4 (a command run
# on that display).
inRunScript() {
  env DISPLAY="$DESKTOP" MORVA_TEST_DISPLAY="$1" bash -c '
    source "$1/run" >/dev/null
    '"$2"' >/dev/null 2>&1 || exit 3
    echo "$DISPLAY"
    '"${3:-true}"'
  ' _ "$ROOT"
}

# By default the tests get a display of their own, the pointer they move is
# not the desktop's, and the script stops that display when it ends.
output=$(inRunScript "" test_display "xdotool mousemove 5 5; xdotool getmouselocation | sed 's/ screen.*//'")
private=$(echo "$output" | sed -n 1p)
expect "tests' pointer" "$(echo "$output" | sed -n 2p)" "x:5 y:5"
expect "tests' display is the desktop" "$([ "$private" = "$DESKTOP" ] && echo yes || echo no)" "no"
expect "desktop pointer after the tests" "$(pointer "$DESKTOP")" "x:100 y:100"
expect "tests' display after the script" \
  "$(DISPLAY=$private xdotool getdisplaygeometry >/dev/null 2>&1 && echo running || echo stopped)" "stopped"

# Asked for, the tests use the current display.
expect "MORVA_TEST_DISPLAY=current" "$(inRunScript current test_display)" "$DESKTOP"
# The demo and the examples use a person's display.
expect "demo display" "$(inRunScript "" ensure_display)" "$DESKTOP"

# The current display asked for but none there, or an unknown value: an error.
env -u DISPLAY MORVA_TEST_DISPLAY=current bash -c 'source "$1/run"; test_display' _ "$ROOT" >/dev/null 2>&1
expect "MORVA_TEST_DISPLAY=current without a display: exit status" "$?" "1"
inRunScript desktop test_display >/dev/null 2>&1
expect "MORVA_TEST_DISPLAY=desktop: exit status" "$?" "1"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
