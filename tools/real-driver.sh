#!/usr/bin/env bash
# The real-driver bed (tests/real_driver): Wine's own wintab32 with an emulated tablet on Xorg, for each
# architecture: the shipped i686 DLL under 32-bit Wine where the machine runs 32-bit code, the x86_64 build under
# 64-bit Wine. Builds both trees, then runs the CTest tests of the area real_driver of the wine tree (their list
# and what each checks: tests/real_driver/CMakeLists.txt). What cannot run here is SKIPPED; the closing summary
# (tools/test_summary.py) names it with the reason it gave.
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
# One test at a time: the bed's latency is measured on a machine that does nothing else.
results=build/test-results/real_driver.xml
mkdir -p "$(dirname "$results")"
status=0
ctest --preset wine -j 1 -L real_driver --output-on-failure --output-junit "$PWD/$results" || status=1
python3 tools/test_summary.py "$results" || status=1
exit $status
