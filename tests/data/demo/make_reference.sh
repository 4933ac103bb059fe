#!/usr/bin/env bash
# Stores the demo frame that DemoPicture compares with: run it after a change
# that is meant to change what the demo draws, and look at the picture before
# committing it. Needs a build with the tests (./run build) and a display
# (./run starts a private Xvfb for the tests; here: xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD=${MORVA_BUILD_DIR:-build}
frame=$(mktemp --suffix=.ppm)
trap 'rm -f "$frame"' EXIT
MORVA_SAVE_DEMO_FRAME=$frame xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  "$BUILD/tests/gltest_core" --gtest_filter='DemoPicture.*'
convert "$frame" -define png:color-type=2 -strip tests/data/demo/frame.png
echo "stored tests/data/demo/frame.png"
