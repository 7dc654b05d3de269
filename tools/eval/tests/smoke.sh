#!/usr/bin/env bash
# The evaluation pipeline on two short melodies: render, convert with onset
# alignment, score; the aligned notes must mostly be found.
#   smoke.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
set_dir="$(mktemp -d)"
trap 'rm -rf "$set_dir"' EXIT
table="$(BUILD="$1" SET="$set_dir" RECIPE="$here/smoke-recipe.txt" SKIP_BUILD=1 "$here/../run.sh" --align-onsets)"
echo "$table"
f1="$(awk '$1 == "all" { print $7 }' <<<"$table")"
notes="$(awk '$1 == "all" { print $3 }' <<<"$table")"
[[ "$notes" == 16 ]] || { echo "expected 16 true notes, the table has $notes"; exit 1; }
awk -v f="$f1" 'BEGIN { exit !(f >= 0.5) }' || { echo "F1 $f1 is below 0.5"; exit 1; }
