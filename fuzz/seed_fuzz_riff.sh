#!/usr/bin/env bash
# Seeds the RIFF walker's corpus with small WAV files written by sox, when it is installed.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_riff.sh CORPUS}
command -v sox >/dev/null || exit 0
[ -f "$corpus/mono8.wav" ] && exit 0
sox -n -r 8000 -c 1 -b 8 "$corpus/mono8.wav" synth 0.01 sine 440
sox -n -r 11025 -c 2 -b 16 "$corpus/stereo16.wav" synth 0.01 sine 440
