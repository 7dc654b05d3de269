#!/usr/bin/env bash
# Checks a Debian package of the programs on this machine (as root): lintian
# finds no error; installed with dpkg, the converter tells its version and
# converts with an installed preset, the manual pages and the completion are
# found. The desktop package's entry and AppStream metadata validate, and the
# window started from the desktop entry's Exec line, as a user, on a virtual
# display with a sound server, opens the installed Auto preset from its preset
# menu. The converter-only package depends on and links none of the desktop's
# libraries, and its live mode says that it is not there. Purged again, the
# package leaves none of its files behind.
set -euo pipefail
deb=$(readlink -f -- "$1")
[ "$(id -u)" -eq 0 ] || { echo "package-check: run as root, it installs the package" >&2; exit 2; }
name=$(dpkg-deb -f "$deb" Package)
work=$(mktemp -d)
pids=()
installed=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  # A failed check leaves the machine as it found it.
  if [ -n "$installed" ]; then dpkg --purge "$name" >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
step() { printf '== %s\n' "$*"; }
fail() { echo "package-check: $*" >&2; exit 1; }

step "lintian $(basename "$deb")"
lintian --fail-on error "$deb" | tee "$work/lintian" || fail "lintian found errors"
printf 'lintian: %s errors, %s warnings, %s infos\n' "$(grep -c '^E:' "$work/lintian" || true)" \
  "$(grep -c '^W:' "$work/lintian" || true)" "$(grep -c '^I:' "$work/lintian" || true)"

step "dpkg -i"
installed=1
if ! dpkg -i "$deb"; then
  # What it depends on and the machine lacks.
  DEBIAN_FRONTEND=noninteractive apt-get install -f -y -q --no-install-recommends
fi
dpkg-query -W -f='${Status}\n' "$name" | grep -q 'install ok installed' || fail "$name is not installed"
dpkg -L "$name" >"$work/files"

step "the converter"
version=$(dpkg-query -W -f='${Version}' "$name")
[ "$(command -v revivaruvivodi-convert)" = /usr/bin/revivaruvivodi-convert ] || fail "not on the PATH"
[ "$(revivaruvivodi-convert --version)" = "revivaruvivodi-convert $version" ] || fail "--version says otherwise"
# Two tones, A4 and E5, as an 8-bit WAV file.
le32() {
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
}
data=$(awk -v rate=11025 'BEGIN {
  pi = atan2(0, -1); split("0 440 0 659.26 0", f); split("0.1 0.6 0.1 0.6 0.2", d)
  for (k = 1; k <= 5; k++) for (i = 0; i < int(d[k] * rate); i++)
    printf "\\0%03o", f[k] ? int(128 + 100 * sin(2 * pi * f[k] * i / rate)) : 128 }')
n=$((${#data} / 5))
format="$(le32 16)\x01\x00\x01\x00$(le32 11025)$(le32 11025)\x01\x00\x08\x00"  # PCM, mono, 11025 Hz, 8 bit
printf '%b' "RIFF$(le32 $((36 + n)))WAVEfmt ${format}data$(le32 "$n")$data" >"$work/tones.wav"
revivaruvivodi-convert --preset auto "$work/tones.wav" "$work/tones.mid"
revivaruvivodi-convert inspect "$work/tones.mid" >"$work/tones.txt"
grep -q 'short  90 45 ' "$work/tones.txt" && grep -q 'short  90 4C ' "$work/tones.txt" ||
  fail "the conversion did not find A4 and E5: $(cat "$work/tones.txt")"

step "manual pages and completion"
pages=(revivaruvivodi-convert)
grep -q '^/usr/bin/revivaruvivodi$' "$work/files" && pages+=(revivaruvivodi)
for page in "${pages[@]}"; do
  file=$(man -w "$page") || fail "no manual page $page"
  warnings=$(man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
presets=$(bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  _completion_loader revivaruvivodi-convert
  COMP_WORDS=(revivaruvivodi-convert --preset ""); COMP_CWORD=2
  COMP_LINE="revivaruvivodi-convert --preset "; COMP_POINT=${#COMP_LINE}
  _revivaruvivodi_convert revivaruvivodi-convert "" --preset
  printf "%s\n" "${COMPREPLY[@]}"')
grep -qx auto <<<"$presets" || fail "the completion offers no installed preset: $presets"

desktop=$(grep '^/usr/share/applications/.*\.desktop$' "$work/files" || true)
if [ -z "$desktop" ]; then
  step "the converter alone: no desktop library"
  # Linked: only what ldd lists; depended on: only what the package names.
  desktop_libraries='libQt6|libpulse|libjack|libfluidsynth|librtmidi|libasound'
  libraries=$(ldd /usr/bin/revivaruvivodi-convert)
  printf '%s\n' "$libraries" | awk '{print "  " $1}'
  ! grep -E "$desktop_libraries" <<<"$libraries" || fail "the converter links a desktop library"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  ! grep -Ei 'qt6|pulse|jack|fluid|rtmidi|asound|soundfont' <<<"$depends" || fail "the package depends on the desktop"
  status=0
  revivaruvivodi-convert live --list >"$work/live.out" 2>"$work/live.err" || status=$?
  [ "$status" -eq 4 ] && [ "$(wc -l <"$work/live.err")" -eq 1 ] && grep -q 'live is not in this build' "$work/live.err" ||
    fail "live should say in one line that it is not in this build (status 4), not: $status $(cat "$work/live.err")"
else
  step "desktop entry and AppStream metadata"
  metainfo=$(grep '^/usr/share/metainfo/.*\.xml$' "$work/files")
  out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

  step "the window from the desktop entry, on a virtual display with a sound server"
  user=nobody
  home=$work/home
  mkdir -p "$home/run"
  chmod 755 "$work"
  chmod 700 "$home/run"
  chown -R "$user:" "$home"
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups
    env -i HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" PATH=/usr/bin:/bin)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=:$(head -1 "$work/display")
  "${as_user[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-native-protocol-unix \
    --load=module-null-sink 2>"$work/pulseaudio.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$home/run/pulse/native" ] && break; sleep 0.1; done
  [ -S "$home/run/pulse/native" ] || fail "the sound server did not start: $(cat "$work/pulseaudio.log")"

  # The Exec line without its field codes, split into words as the desktop does.
  read -ra exec_words <<<"$(sed -n 's/^Exec=//p' "$desktop" | head -1)"
  command=()
  for word in "${exec_words[@]}"; do [[ $word == %? ]] || command+=("$word"); done
  "${as_user[@]}" DISPLAY="$display" "${command[@]}" >"$work/window.log" 2>&1 &
  window_pid=$!
  pids+=("$window_pid")
  id=
  for _ in $(seq 100); do
    id=$(DISPLAY=$display xdotool search --onlyvisible --name '^Revivaruvivodi Converter$' 2>/dev/null | head -1) || true
    [ -n "$id" ] && break
    kill -0 "$window_pid" 2>/dev/null || fail "the window ended: $(cat "$work/window.log")"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window appeared: $(cat "$work/window.log")"
  # A right click on Open Settings (the middle of the button, in the window's
  # fixed layout) lists the presets found, Auto first; Return opens it. The
  # menu is a window of its own while it shows.
  shown() { DISPLAY=$display xdotool search --onlyvisible --pid "$window_pid" 2>/dev/null | wc -l; }
  windows=$(shown)
  sleep 1
  DISPLAY=$display xdotool mousemove --window "$id" 375 429 click 3
  for _ in $(seq 100); do [ "$(shown)" -gt "$windows" ] && break; sleep 0.1; done
  [ "$(shown)" -gt "$windows" ] || fail "no preset menu on a right click on Open Settings"
  DISPLAY=$display xdotool key Down Return
  for _ in $(seq 100); do [ "$(shown)" -eq "$windows" ] && break; sleep 0.1; done
  sleep 0.5
  kill -TERM "$window_pid"
  status=0
  wait "$window_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the window ended with status $status: $(cat "$work/window.log")"
  profile=$home/config/Revivaruvivodi/Revivaruvivodi.cfg
  [ -f "$profile" ] || fail "the window wrote no profile"
  # Only the Auto preset switches the automatic analysis on.
  grep -q '^Automatic Analysis=1' "$profile" || fail "the window did not open the installed Auto preset"
fi

step "dpkg --purge"
dpkg --purge "$name"
installed=
left=()
while read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A folder another package also holds stays.
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
[ ! -e /usr/bin/Revivaruvivodi.cfg ] || fail "left behind: /usr/bin/Revivaruvivodi.cfg"
echo "package-check: ok"
