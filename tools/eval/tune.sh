#!/usr/bin/env bash
# Tunes the settings preset of one family of the evaluation set: a coordinate
# search from the default settings over Method, gate, sensitivity,
# selectivity, sharpness, minimal duration and harmonic model, scored by the
# note F1 of the aligned conversion (tools/eval/run.sh --align-onsets).
#   tools/eval/tune.sh FAMILY [OUT.stx]     (default resources/presets/FAMILY.stx)
# Environment as for run.sh (BUILD, SET); PASSES (default 2); FAMILIES (the
# families scored together, default FAMILY alone: e.g. FAMILIES="voice espeak"
# tunes the voice preset on synthesized and sung voices at once).
# FAMILY "auto" tunes the automatic analysis's preset (auto.stx, with its key
# "Automatic Analysis=1") on every family at once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
family="$1"
out="${2:-$root/resources/presets/$family.stx}"
passes="${PASSES:-2}"
automatic=0
if [[ "$family" == auto ]]; then
  automatic=1
  : "${FAMILIES:=voice espeak whistle winds bowed plucked piano synth}"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

declare -A value=([IsSingleVoice]=0 [Gate]=800 [Sensitivity]=500 [Selectivity]=500 [Sharpness]=500
                  [Minimal Duration]=50 [Harmonics]="900 860 500 200")
declare -A choices=(
  [IsSingleVoice]="0 1"
  [Gate]="500 600 700 750 800 850 900 950"
  [Sensitivity]="200 300 400 500 600 700"
  [Selectivity]="300 400 500 600 700"
  [Sharpness]="200 300 400 500 600 700 800"
  [Minimal Duration]="30 50 70 90 120"
  [Harmonics]="900,860,500,200 900,700,400,100 900,900,700,400 900,500,200,50 1000,1000,800,600 900,300,100,0"
)
order=(IsSingleVoice Gate Sensitivity Selectivity Sharpness "Minimal Duration" Harmonics)

write_stx() {  # FILE
  local h=(${value[Harmonics]})
  {
    echo "[Default]"
    echo "IsSingleVoice=${value[IsSingleVoice]}"
    echo "Sensitivity=${value[Sensitivity]}"
    echo "Selectivity=${value[Selectivity]}"
    echo "Sharpness=${value[Sharpness]}"
    for k in 1 2 3 4; do echo "Harmonic $k Scale=${h[$((k - 1))]}"; done
    echo "Gate=${value[Gate]}"
    echo "Minimal Duration=${value[Minimal Duration]}"
    if [[ $automatic == 1 ]]; then echo "Automatic Analysis=1"; fi
  } >"$1"
}

score() {  # F1 of the family with the current values
  write_stx "$work/try.stx"
  FAMILY="${FAMILIES:-$family}" SKIP_BUILD=1 "$here/run.sh" --align-onsets --settings "$work/try.stx" | awk '$1 == "all" { print $7 }'
}

cmake --build "${BUILD:-$root/build/ci}" --target revivaruvivodi-convert reviv_eval_render reviv_eval_voice reviv_eval_score -j2 >/dev/null
best=$(score)
echo "$family: default F1 $best" >&2
for ((pass = 1; pass <= passes; ++pass)); do
  for key in "${order[@]}"; do
    keep="${value[$key]}"
    for v in ${choices[$key]}; do
      value[$key]="${v//,/ }"
      f=$(score)
      if awk -v a="$f" -v b="$best" 'BEGIN { exit !(a > b) }'; then
        best=$f
        keep="${value[$key]}"
        echo "$family: $key=${value[$key]} F1 $best" >&2
      fi
    done
    value[$key]="$keep"
  done
done
mkdir -p "$(dirname "$out")"
write_stx "$out"
echo "$family: F1 $best -> $out" >&2
