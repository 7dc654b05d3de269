#!/usr/bin/env bash
# The presets against the default settings on their own family of the
# evaluation set, with and without onset alignment: note F1 and median onset
# error (ms) of each.  tools/eval/presets.sh [FAMILY...]
# The sung family "espeak" is scored with the voice preset.
# Environment as for run.sh (BUILD, SET). The presets are taken from the
# build tree (beside the converter), as --preset finds them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
families=("$@")
[[ ${#families[@]} -eq 0 ]] && families=(voice espeak whistle winds bowed plucked piano synth)
cmake --build "${BUILD:-$root/build/ci}" --target revivaruvivodi-convert reviv_eval_render reviv_eval_voice reviv_eval_score -j2 >/dev/null

row() {  # FAMILY OPTIONS... -> "F1 median"
  local family="$1"
  shift
  FAMILY="$family" SKIP_BUILD=1 "$here/run.sh" "$@" | awk '$1 == "all" { printf "%6.3f %7.1f", $7, $9 }'
}

printf '%-8s | %-14s | %-14s | %-14s | %-14s\n' "" "default" "preset" "default+align" "preset+align"
printf '%-8s | %6s %7s | %6s %7s | %6s %7s | %6s %7s\n' family F1 med F1 med F1 med F1 med
for f in "${families[@]}"; do
  p="$f"
  [[ "$f" == espeak ]] && p=voice
  printf '%-8s | %s | %s | %s | %s\n' "$f" "$(row "$f")" "$(row "$f" --preset "$p")" \
    "$(row "$f" --align-onsets)" "$(row "$f" --preset "$p" --align-onsets)"
done
