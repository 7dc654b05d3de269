#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -x build/default/app/revivaruvivodi ]; then
  exec build/default/app/revivaruvivodi "$@"
elif [ -x build/default/cli/revivaruvivodi-convert ]; then
  exec build/default/cli/revivaruvivodi-convert "$@"
else
  echo "Revivaruvivodi Converter: the engine and its tests are built; the window and the converter come next."
fi
