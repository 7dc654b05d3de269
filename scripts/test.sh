#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test,
# builds the Debian package and checks it installed; builds the converter
# alone (no desktop library), runs its tests and checks its package; then
# runs the whole suite under the address and undefined behaviour sanitizers,
# every threaded test (label concurrency) under the thread sanitizer, and each
# fuzzer for about a minute (FUZZ_SECONDS).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j2

# The Debian package of the ci build: built, installed on this machine,
# checked and purged again (as root: it installs a package).
deb=$(scripts/package.sh ci)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo scripts/package-check.sh "$deb"

# The converter alone, as servers get it: built without the desktop's
# libraries, its tests run (one of them shows with ldd that the program links
# none of them), its package built from that build, checked and purged.
cmake --preset converter >/dev/null
cmake --build --preset converter
ctest --preset converter -j2
deb=$(scripts/package.sh converter)
$sudo scripts/package-check.sh "$deb"

# Sanitizers: no benchmarks are built by these presets. The sound tests hear
# the synthesizer and the server play in real time; slowed down by a
# sanitizer a run can miss its timing, so each of them may run up to 3 times.
cmake --preset asan >/dev/null
cmake --build --preset asan
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp ${LSAN_OPTIONS:-}"
ctest --preset asan -j2 -LE integration
ctest --preset asan -L integration --repeat until-pass:3

# Only the programs of the threaded tests, as the ci build lists them.
threaded=$(ctest --preset ci -N -V -L concurrency | sed -n 's/^[0-9]*: Test command: \([^ ]*\).*/\1/p' |
           xargs -n1 basename | sort -u)
export TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp ${TSAN_OPTIONS:-}"
cmake --preset tsan >/dev/null
# shellcheck disable=SC2086
cmake --build --preset tsan --target $threaded
ctest --preset tsan -j2 -L concurrency -LE integration
# The player's timing test measures note onsets to a tenth of a second; under
# this sanitizer's slowdown the synthesizer's first note starts late. Its
# threads are checked by the player's other tests; its timing by the stages above.
# The evaluation's smoke test runs the tools as separate programs, which this
# stage does not build (it has no threads of ours).
ctest --preset tsan -L integration --repeat until-pass:3 \
  -E 'PlayerOnSynthesizer\.PlaysTheFilesNotesAtTheirPitchesAndTimes|eval_pipeline_smoke'

scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
