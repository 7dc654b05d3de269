#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments are
# passed on to the program, relative to the folder you run this from.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$here"
  scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default
)
if [ -x "$here/build/default/app/revivaruvivodi" ]; then
  exec "$here/build/default/app/revivaruvivodi" "$@"
else
  exec "$here/build/default/cli/revivaruvivodi-convert" "$@"
fi
