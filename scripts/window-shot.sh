#!/usr/bin/env bash
# Takes the README's picture of the window anew: builds reviv_window_shot in
# the ci build and runs it on a virtual display (xvfb-run), where the window
# converts a melody and Qt's screen grab takes it; writes docs/window.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci --target reviv_window_shot reviv_app
# The fonts of the layout, the same on every machine; no sound server needed.
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' \
  build/ci/app/reviv_window_shot "$here/docs/window.png"
