#!/bin/sh
# Makes the GUI test pictures with ImageMagick, each one flat colour so that a
# test can tell them apart by reading pixels back:
#   red256x64.png    a background wider and higher than a 200 x 60 window
#   blue100x40.png   a background smaller than that window
#   grey128.png      128 x 128 window background, dark grey
#   push1.png push2.png       push button frames 32 x 16, blue then yellow
#   normal1.png               toggle button at rest 32 x 16, white
#   toggled1.png              toggled toggle button 32 x 16, magenta
#   cursor.png altcursor.png  8 x 8 cursor pictures
#   track.png                 slider track 64 x 8, green
#   knob.png                  slider knob 16 x 16, white
# Run from this folder: sh make_gui_fixtures.sh
set -e
flat() { convert -size "$1" "xc:$2" -depth 8 "PNG24:$3"; }
flat 256x64 '#ff0000' red256x64.png
flat 100x40 '#0000ff' blue100x40.png
flat 128x128 '#404040' grey128.png
flat 32x16 '#0000ff' push1.png
flat 32x16 '#ffff00' push2.png
flat 32x16 '#ffffff' normal1.png
flat 32x16 '#ff00ff' toggled1.png
flat 8x8 '#00ffff' cursor.png
flat 8x8 '#ff8000' altcursor.png
flat 64x8 '#00ff00' track.png
flat 16x16 '#ffffff' knob.png
