#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its window. With
# arguments it runs the converter instead, relative to the folder you run this from.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$here"
  scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default
)
# Without arguments the window starts; with arguments the converter runs.
if [ $# -eq 0 ]; then
  exec "$here/build/default/app/revivaruvivodi"
else
  exec "$here/build/default/cli/revivaruvivodi-convert" "$@"
fi
