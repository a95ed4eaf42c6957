#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the trees (wine32 only where it can run), and runs every CTest
# test of them, one ctest run per tree:
#   - native: the Win32-free core with AddressSanitizer and UndefinedBehaviorSanitizer;
#   - wine: every GoogleTest suite of the x86_64 build under 64-bit Wine, and the checks that run once: the
#     shipped DLL's form and calling conventions (label dll), the release zip (release), the guides (guide);
#   - wine32: every suite of the i686 build under 32-bit Wine where this machine runs 32-bit code (found out by
#     running 32-bit Wine's loader; said plainly where it does not);
#   - fuzz: each libFuzzer target for KUMO_FUZZ_SECONDS (default 30) from the committed seeds;
#   - real_driver: the real-driver bed (the wine tree's label real_driver), last and alone, since it measures
#     latency: Wine's own wintab32 with an emulated tablet on Xorg, for each architecture this machine runs.
# A test that cannot run here is SKIPPED and says why. One closing summary from CTest's own results (the JUnit
# files in build/test-results, read by tools/test_summary.py); its last line counts every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${KUMO_JOBS:-$(nproc)}
source tools/machine.sh

tools/setup.sh
presets=(product native wine fuzz)
if runs_32_bit_code; then
    suites_32_bit=1
    presets+=(wine32)
    echo "machine: runs 32-bit code: the suites run on the i686 build under 32-bit Wine as well"
else
    suites_32_bit=0
    echo "machine: THE 32-BIT SUITES DO NOT RUN HERE: $why_not_32_bit"
fi
for preset in "${presets[@]}"; do
    tools/build.sh "$preset"
done

results=build/test-results
rm -rf "$results"
mkdir -p "$results"
status=0
# run_ctest NAME PRESET [CTEST_ARGUMENT...]: one ctest run, its output kept in RESULTS/NAME.log and its results in
# RESULTS/NAME.xml.
run_ctest() {
    local name=$1 preset=$2
    shift 2
    echo "== $name =="
    ctest --preset "$preset" --output-junit "$PWD/$results/$name.xml" "$@" 2>&1 |
        tee "$results/$name.log" || status=1
}

run_ctest native native -j "$jobs"
# Under Wine a test process now and then ends before the program ran at all (a start that printed nothing, in
# hundredths of a second, seen once in many runs): a failed test gets one more try, its failure stays in the log
# with its output, and every test that needed the second try is named again before the closing line.
wine_ctest=(-j "$jobs" --output-on-failure --repeat until-pass:2)
# The tests of LOG that failed once and passed on their second try: a line without the "i/N" count.
passed_on_second_try() { sed -n 's/^ *Test *#[0-9]*: \([^ ]*\) .*Passed.*/\1/p' "$1"; }
tools/wine-run.sh cmd /c exit >/dev/null 2>&1 || true # makes the prefix before tests run in parallel
run_ctest wine wine "${wine_ctest[@]}" -LE real_driver
not_run=()
if [ $suites_32_bit = 1 ]; then
    KUMO_WINE_ARCH=win32 tools/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
    run_ctest wine32 wine32 "${wine_ctest[@]}"
else
    echo "== wine32: NOT RUN: $why_not_32_bit =="
    not_run+=(--not-run "suites under Wine, i686 build (wine32): $why_not_32_bit")
fi
run_ctest fuzz fuzz -j "$jobs"
# One test at a time: the bed's latency is measured on a machine that does nothing else.
run_ctest real_driver wine -j 1 --output-on-failure -L real_driver

# What ran and what could not run here is said again at the end, never left to the scrollback.
for name in wine wine32; do
    [ -f "$results/$name.log" ] || continue
    for test in $(passed_on_second_try "$results/$name.log"); do
        echo "PASSED ONLY ON A SECOND TRY ($name): $test"
    done
done
echo "== all runs =="
python3 tools/test_summary.py "${not_run[@]}" "$results"/*.xml || status=1
exit $status
