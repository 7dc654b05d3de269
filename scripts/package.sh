#!/usr/bin/env bash
# Builds a Debian package: installs what is missing, configures PRESET,
# builds and runs cpack. PRESET "package" (the default: the programs only, no
# tests or benchmarks) gives revivaruvivodi_<version>_<arch>.deb, the window
# and the converter; "converter-package" gives
# revivaruvivodi-convert_<version>_<arch>.deb, the converter alone. CI passes
# "ci" and "converter", whose builds it has already made. Prints the
# package's path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-package}
cd "$here"
scripts/install-deps.sh >&2
cmake --preset "$preset" >&2
cmake --build --preset "$preset" >&2
build=$here/build/$preset
cd "$build"
rm -f ./*.deb
cpack -G DEB >&2
ls "$build"/*.deb
