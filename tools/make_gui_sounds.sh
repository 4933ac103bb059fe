#!/bin/sh
# Makes the sounds of the GUI example with sox (Debian package "sox"):
#   Data/Sound/click.wav  a 0.12 s two-tone blip, 22050 Hz, 16-bit, mono
#   Data/Sound/music.ogg  an 8 s loop of soft arpeggiated chords in Ogg Vorbis
# The output is the same on every run with the same sox.
# Run from the repository root: sh tools/make_gui_sounds.sh
set -e
OUT=Data/Sound
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

sox -n -r 22050 -b 16 -c 1 "$OUT/click.wav" synth 0.12 sine 880-1320 fade 0 0.12 0.08 vol 0.6

# One bar per chord: four plucked notes of a quarter second, repeated twice.
bar() {
    name=$1; shift
    parts=""
    for note in "$@"; do
        sox -n -r 22050 -c 1 "$TMP/$name-$note.wav" synth 0.25 pluck "$note" fade 0 0.25 0.2
        parts="$parts $TMP/$name-$note.wav"
    done
    # shellcheck disable=SC2086
    sox $parts $parts "$TMP/$name.wav"
}
bar a C4 E4 G4 C5
bar b A3 C4 E4 A4
bar c F3 A3 C4 F4
bar d G3 B3 D4 G4
sox "$TMP/a.wav" "$TMP/b.wav" "$TMP/c.wav" "$TMP/d.wav" -C 3 "$OUT/music.ogg" reverb 30 vol 0.8
