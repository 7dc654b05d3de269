#!/bin/sh
# Fails when the program given links one of the desktop's libraries: Qt, the
# sound server's client, JACK, FluidSynth or RtMidi (or ALSA, which they bring).
set -eu
program=$1
libraries=$(ldd "$program") || { echo "ldd failed on $program" >&2; exit 1; }
printf '%s\n' "$libraries"
if printf '%s\n' "$libraries" | grep -E 'libQt6|libpulse|libjack|libfluidsynth|librtmidi|libasound'; then
  echo "$program links a desktop library (above)" >&2
  exit 1
fi
