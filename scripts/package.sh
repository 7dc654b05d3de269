#!/usr/bin/env bash
# Builds the Debian package of both programs: installs what is missing,
# configures PRESET (default "package": the programs only, no tests or
# benchmarks; CI passes "ci", whose build it has already made), builds and
# runs cpack. Prints the path of revivaruvivodi_<version>_<arch>.deb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-package}
cd "$here"
scripts/install-deps.sh >&2
cmake --preset "$preset" >&2
cmake --build --preset "$preset" >&2
build=$here/build/$preset
cd "$build"
rm -f revivaruvivodi_*.deb
cpack -G DEB >&2
ls "$build"/revivaruvivodi_*.deb
