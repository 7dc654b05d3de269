#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzzer for SECONDS each (default 60).
# Each starts from the seeds in fuzz/corpus/<target>/ and the saved findings in
# fuzz/regressions/<target>/; what a run adds to the corpus stays in
# build/fuzz/corpus/<target>/. A crashing input is written to
# build/fuzz/findings/<target>/ and makes the script fail after all targets ran.
# FUZZ_TARGETS="smf_reader profile" runs only those.
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
targets=${FUZZ_TARGETS:-"smf_reader smf_append wave_reader profile parameter_files"}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

failed=()
for target in $targets; do
  work=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  log=build/fuzz/logs/$target.log
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  dirs=("$work" "fuzz/corpus/$target")
  [ -d "fuzz/regressions/$target" ] && dirs+=("fuzz/regressions/$target")
  echo "fuzz_$target: ${seconds} s"
  if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}" >"$log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$log"
  fi
  # The last status line: executions, coverage, features and corpus size.
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found crashes in: ${failed[*]} (inputs in build/fuzz/findings/)"
  exit 1
fi
echo "fuzzing: no crash in ${seconds} s per target"
