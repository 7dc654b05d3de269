#!/usr/bin/env bash
# The program under a virtual display: it shows one window with its title at
# its size, a second start shows the first window and ends, and a termination
# request closes the window and ends the process with status 0.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'kill -KILL "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The program keeps its profile beside itself only when one is there already:
# a copy in a folder of the test's own, with no device to open.
cp "$program" "$work/revivaruvivodi"
printf '[Default]\nStart Wave In=0\nMidiMustPlay=0\nSpeakerMustPlay=0\n' >"$work/Revivaruvivodi.cfg"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$work/no-server"

title="Revivaruvivodi Converter"
# Mapped top-level windows with the title.
windows() {
  local n=0 id
  for id in $(xwininfo -root -tree | awk -v t="\"$title\"" 'index($0, t) {print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && n=$((n + 1))
  done
  echo "$n"
}

"$work/revivaruvivodi" &
pid=$!
for _ in $(seq 100); do
  [ "$(windows)" -ge 1 ] && break
  sleep 0.1
done
[ "$(windows)" -eq 1 ] || { echo "expected one window, found $(windows)"; exit 1; }
id=$(xwininfo -root -tree | awk -v t="\"$title\"" 'index($0, t) {print $1}' | while read -r w; do
  xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"; done | head -1)
size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "632x479" ] || { echo "client size $size, expected 632x479"; exit 1; }

# A second start finds the first and ends at once.
timeout 10 "$work/revivaruvivodi" || { echo "second start failed: $?"; exit 1; }
kill -0 "$pid"
[ "$(windows)" -eq 1 ] || { echo "second start made a window"; exit 1; }

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
[ -s "$work/Revivaruvivodi.cfg" ] && grep -q '^Gate=' "$work/Revivaruvivodi.cfg" || { echo "profile not written on close"; exit 1; }
echo ok
