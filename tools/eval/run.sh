#!/usr/bin/env bash
# Renders the evaluation set (tools/eval/recipe.txt), converts every melody
# with revivaruvivodi-convert and prints the score table.
#   tools/eval/run.sh [CONVERTER OPTIONS...]
# e.g. tools/eval/run.sh --align-onsets, tools/eval/run.sh --preset voice.
# Environment: BUILD (build folder, default build/ci), SET (rendered set,
# default $BUILD/eval/set for recipe.txt and $BUILD/eval/NAME for another
# recipe NAME.txt; rendered once and kept, again when the recipe is newer),
# FAMILY (only that family, or several separated by spaces), RECIPE (another
# recipe, e.g. tools/eval/recipe-poly.txt alone), SKIP_BUILD=1 (use the
# programs as they are).
# The sung set (recipe-voice.txt, family "espeak", rendered with espeak-ng into
# $BUILD/eval/voice) joins the default set; VOICE_RECIPE names another recipe
# for it (also beside RECIPE), VOICE_RECIPE=none leaves it out. Without
# espeak-ng it is left out with a warning.
# POLY_RECIPE and REPEAT_RECIPE add a rendered set beside the others (the
# chords of recipe-poly.txt, the repeated notes of recipe-repeat.txt, or
# recipes like them), each into $BUILD/eval/NAME; neither is in the default
# set, so that its figures stay comparable.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD:-$root/build/ci}"
recipe="${RECIPE:-$here/recipe.txt}"
set_of() {  # RECIPE -> the folder its set is rendered into
  local name
  name="$(basename "$1" .txt)"
  [[ "$name" == recipe ]] && name=set
  echo "$build/eval/$name"
}
set_dir="${SET:-$(set_of "$recipe")}"
voice_recipe="${VOICE_RECIPE:-}"
[[ -z "$voice_recipe" && -z "${RECIPE:-}" ]] && voice_recipe="$here/recipe-voice.txt"
[[ "$voice_recipe" == none ]] && voice_recipe=""
voice_dir="${VOICE_SET:-$build/eval/voice}"

if [[ "${SKIP_BUILD:-0}" != 1 ]]; then
  cmake --build "$build" --target revivaruvivodi-convert reviv_eval_render reviv_eval_voice reviv_eval_score -j2 >/dev/null
fi
convert="$build/cli/revivaruvivodi-convert"

render_set() {  # RECIPE DIR
  if [[ ! -f "$2/index.txt" || "$1" -nt "$2/index.txt" ]]; then
    echo "rendering the set into $2" >&2
    "$build/tools/eval/reviv_eval_render" "$1" "$2"
  fi
}
render_set "$recipe" "$set_dir"
sets=("$set_dir")
for extra in "${POLY_RECIPE:-}" "${REPEAT_RECIPE:-}"; do
  [[ -z "$extra" || "$extra" == none ]] && continue
  extra_dir="$(set_of "$extra")"
  if [[ "$extra_dir" != "$set_dir" ]]; then
    render_set "$extra" "$extra_dir"
    sets+=("$extra_dir")
  fi
done
if [[ -n "$voice_recipe" ]]; then
  if ! command -v espeak-ng >/dev/null; then
    echo "espeak-ng is missing: the sung set is left out (apt-get install espeak-ng)" >&2
  else
    if [[ ! -f "$voice_dir/index.txt" || "$voice_recipe" -nt "$voice_dir/index.txt" ]]; then
      echo "singing the sung set into $voice_dir" >&2
      "$build/tools/eval/reviv_eval_voice" "$voice_recipe" "$voice_dir"
    fi
    sets+=("$voice_dir")
  fi
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
list="$out/list.txt"
start=$(date +%s%N)
for dir in "${sets[@]}"; do
  while read -r name family; do
    [[ -n "${FAMILY:-}" && " $FAMILY " != *" $family "* ]] && continue
    # Exit status 3 (no note) leaves no file: the scorer counts it as empty.
    "$convert" "$@" "$dir/$name.wav" "$out/$name.mid" 2>/dev/null || true
    echo "$family $dir/$name.mid $out/$name.mid" >>"$list"
  done <"$dir/index.txt"
done
end=$(date +%s%N)
"$build/tools/eval/reviv_eval_score" --list "$list"
printf "conversion of the set: %d.%03d s\n" $(( (end - start) / 1000000000 )) $(( (end - start) / 1000000 % 1000 ))
