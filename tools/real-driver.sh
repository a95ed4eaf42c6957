#!/usr/bin/env bash
# The real-driver bed (tests/real_driver): Wine's own wintab32 with an emulated tablet on Xorg, for each
# architecture: the shipped i686 DLL under 32-bit Wine where the machine runs 32-bit code, the x86_64 build under
# 64-bit Wine. Builds both trees, then runs the CTest tests of the area real_driver of the wine tree (their list
# and what each checks: tests/real_driver/CMakeLists.txt). What cannot run here is SKIPPED, with the reason in
# its output and in ctest's list of tests that did not run.
#   tools/real-driver.sh [--picture DIR]   with --picture: one session, on the first architecture that runs,
#                                          its picture written into DIR (the trees must be built)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ "${1:-}" = --picture ]; then
    picture=${2:?--picture expects a folder}
    code=0
    tests/real_driver/real_driver_bed.sh win32 build/product/bin --picture "$picture" || code=$?
    [ $code -eq 77 ] || exit $code
    exec tests/real_driver/real_driver_bed.sh win64 build/wine/bin --picture "$picture"
fi
tools/build.sh product >/dev/null
tools/build.sh wine >/dev/null
ctest --preset wine -L real_driver --output-on-failure
