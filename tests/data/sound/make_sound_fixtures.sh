#!/bin/sh
# Makes the sound test fixtures with sox (Debian package "sox"):
#   tone.wav   0.2 s of a 440 Hz sine, 22050 Hz, 16-bit, mono (sound effect)
#   tone.ogg   1 s of a 330 Hz sine in Ogg Vorbis (a second music type)
#   broken.wav the first 30 bytes of tone.wav: a header cut short
# Run from this folder: sh make_sound_fixtures.sh
set -e
sox -n -r 22050 -b 16 -c 1 tone.wav synth 0.2 sine 440 vol 0.5
sox -n -r 22050 -c 1 tone.ogg synth 1 sine 330 vol 0.5
head -c 30 tone.wav > broken.wav
