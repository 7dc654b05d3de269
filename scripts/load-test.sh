#!/usr/bin/env bash
# Runs the integration and gui tests of the ci build three times over (each
# must pass every time) while a busy loop runs on every core, as on a
# developer's machine that builds something else meanwhile. Builds the ci
# preset first. ROUNDS=N changes the count, LOAD_JOBS=N the busy loops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
rounds=${ROUNDS:-3}
jobs=${LOAD_JOBS:-$(nproc)}

scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci

load=()
stop_load() { [ ${#load[@]} -eq 0 ] || kill "${load[@]}" 2>/dev/null || true; }
trap stop_load EXIT
for _ in $(seq "$jobs"); do
  bash -c 'while :; do :; done' &
  load+=($!)
done
echo "load: $jobs busy loops; the integration and gui tests $rounds times each"
ctest --preset ci -j2 -L 'integration|gui' --repeat "until-fail:$rounds"
