#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test,
# then runs the concurrency tests again under the thread sanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j2
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -L concurrency
