#!/usr/bin/env bash
# Renders the evaluation set (tools/eval/recipe.txt), converts every melody
# with revivaruvivodi-convert and prints the score table.
#   tools/eval/run.sh [CONVERTER OPTIONS...]
# e.g. tools/eval/run.sh --align-onsets, tools/eval/run.sh --preset voice.
# Environment: BUILD (build folder, default build/ci), SET (rendered set,
# default $BUILD/eval/set; rendered once and kept), FAMILY (only that family),
# RECIPE (another recipe), SKIP_BUILD=1 (use the programs as they are).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/ci}"
recipe="${RECIPE:-$here/recipe.txt}"
set_dir="${SET:-$build/eval/set}"

if [[ "${SKIP_BUILD:-0}" != 1 ]]; then
  cmake --build "$build" --target revivaruvivodi-convert reviv_eval_render reviv_eval_score -j2 >/dev/null
fi
convert="$build/cli/revivaruvivodi-convert"

if [[ ! -f "$set_dir/index.txt" || "$recipe" -nt "$set_dir/index.txt" ]]; then
  echo "rendering the set into $set_dir" >&2
  "$build/tools/eval/reviv_eval_render" "$recipe" "$set_dir"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
list="$out/list.txt"
start=$(date +%s%N)
while read -r name family; do
  [[ -n "${FAMILY:-}" && "$family" != "$FAMILY" ]] && continue
  # Exit status 3 (no note) leaves no file: the scorer counts it as empty.
  "$convert" "$@" "$set_dir/$name.wav" "$out/$name.mid" 2>/dev/null || true
  echo "$family $set_dir/$name.mid $out/$name.mid" >>"$list"
done <"$set_dir/index.txt"
end=$(date +%s%N)
"$build/tools/eval/reviv_eval_score" --list "$list"
printf "conversion of the set: %d.%03d s\n" $(( (end - start) / 1000000000 )) $(( (end - start) / 1000000 % 1000 ))
