#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the trees (wine32 only where it can run), and runs
#   - the shipped 32-bit DLL's form checks (exports, imports, PE32) and calling conventions (every export and
#     command handler stdcall, popping exactly its own arguments),
#   - the guides' checks (tests/guide: the first scripts against their twins, the message table and the messages
#     quoted in the text against the plug-in's own texts, no line break inside a Japanese sentence),
#   - the release zip's checks (its files, both DLLs PE32, the guides' sample report as the zip's virtual tablet
#     reports it),
#   - the Win32-free core natively with AddressSanitizer and UndefinedBehaviorSanitizer,
#   - every GoogleTest suite under Wine: the i686 build under 32-bit Wine where this machine runs 32-bit code
#     (found out by running 32-bit Wine's loader; said plainly where it does not), and the x86_64 build,
#   - each libFuzzer target for KUMO_FUZZ_SECONDS (default 30) from the committed seeds (tools/fuzz.sh),
#   - the real-driver bed: Wine's own wintab32 with an emulated tablet on Xorg, for each architecture this
#     machine runs (tools/real-driver.sh); an architecture that cannot run is named with the reason.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=${KUMO_JOBS:-$(nproc)}
source tools/machine.sh

tools/setup.sh
if runs_32_bit_code; then
    suites_32_bit=1
    echo "machine: runs 32-bit code: the suites run on the i686 build under 32-bit Wine as well"
else
    suites_32_bit=0
    echo "machine: THE 32-BIT SUITES DO NOT RUN HERE: $why_not_32_bit"
fi

cmake --preset product >/dev/null
cmake --build --preset product -j "$jobs"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset wine >/dev/null
cmake --build --preset wine -j "$jobs"
if [ $suites_32_bit = 1 ]; then
    cmake --preset wine32 >/dev/null
    cmake --build --preset wine32 -j "$jobs"
fi

status=0
tools/check-dll.sh build/product/bin/kumo_wintab.dll | tee build/dll-checks.log || status=1
tools/check-calling-conventions.sh build/product/bin/kumo_wintab.dll | tee build/calling-convention-checks.log || status=1

echo "== the guides: first scripts as their twins, messages as the plug-in's texts, unbroken Japanese sentences =="
python3 tests/guide/check_guides.py build/wine/generated docs/guide.ja.md docs/guide.en.md | tee build/guide-checks.log || status=1

echo "== release zip =="
release_zip=$(tools/release.sh) || status=1
tools/check-release.sh "$release_zip" | tee build/release-checks.log || status=1

echo "== native core tests (sanitizers) =="
ctest --preset native -j "$jobs" 2>&1 | tee build/native-tests.log || status=1

# Under Wine a test process now and then ends before the program ran at all (a start that printed nothing, in
# hundredths of a second, seen once in many runs): a failed test gets one more try, its failure stays in the log
# with its output, and every test that needed the second try is named again before the closing line.
wine_ctest=(--output-on-failure --repeat until-pass:2)
# The tests of LOG that failed once and passed on their second try: a line without the "i/N" count.
passed_on_second_try() { sed -n 's/^ *Test *#[0-9]*: \([^ ]*\) .*Passed.*/\1/p' "$1"; }

echo "== Wine tests: x86_64 build, 64-bit Wine =="
tools/wine-run.sh cmd /c exit >/dev/null 2>&1 || true # makes the prefix before tests run in parallel
ctest --preset wine -j "$jobs" "${wine_ctest[@]}" 2>&1 | tee build/wine-tests.log || status=1
if [ $suites_32_bit = 1 ]; then
    echo "== Wine tests: i686 build, 32-bit Wine =="
    KUMO_WINE_ARCH=win32 tools/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
    ctest --preset wine32 -j "$jobs" "${wine_ctest[@]}" 2>&1 | tee build/wine32-tests.log || status=1
else
    echo "== Wine tests: i686 build, 32-bit Wine: NOT RUN: $why_not_32_bit =="
    : >build/wine32-tests.log
fi

echo "== fuzzing =="
tools/fuzz.sh "${KUMO_FUZZ_SECONDS:-30}" 2>&1 | tee build/fuzz-checks.log || status=1

echo "== real driver (Wine's wintab32, emulated tablet on Xorg) =="
tools/real-driver.sh 2>&1 | tee build/real-driver-checks.log || status=1

# One closing line for all of them: the sums of what each runner counted. A runner whose count line is missing
# counts as one failure.
total=0 failed=0
count() { sed -n "s/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p" "$1" | tail -1; }
add_ctest() { # LOG
    local f t
    read -r f t <<<"$(count "$1")"
    total=$((total + ${t:-1})) failed=$((failed + ${f:-1}))
}
add_checks() { # "WHAT" LOG: the line "WHAT: N passed, N failed" of a check script
    local p f
    read -r p f <<<"$(sed -n "s/^$1: \([0-9]*\) passed, \([0-9]*\) failed/\1 \2/p" "$2")"
    total=$((total + ${p:-0} + ${f:-1})) failed=$((failed + ${f:-1}))
}
add_ctest build/native-tests.log
add_ctest build/wine-tests.log
if [ $suites_32_bit = 1 ]; then add_ctest build/wine32-tests.log; fi
add_checks "dll checks" build/dll-checks.log
add_checks "calling convention checks" build/calling-convention-checks.log
add_checks "guide checks" build/guide-checks.log
add_checks "release checks" build/release-checks.log
add_checks "fuzz checks" build/fuzz-checks.log
add_checks "real driver checks" build/real-driver-checks.log
read -r wine_failed wine_total <<<"$(count build/wine-tests.log)"
read -r wine32_failed wine32_total <<<"$(count build/wine32-tests.log)"
# What ran and what could not run here is said again at the end, never left to the scrollback.
echo "suites under Wine: x86_64 build: $(( ${wine_total:-0} - ${wine_failed:-0} )) of ${wine_total:-0} passed"
if [ $suites_32_bit = 1 ]; then
    echo "suites under Wine: i686 build: $(( ${wine32_total:-0} - ${wine32_failed:-0} )) of ${wine32_total:-0} passed"
else
    echo "suites under Wine: i686 build: NOT RUN: $why_not_32_bit"
fi
grep -E '^real driver not (run|judged): ' build/real-driver-checks.log || true
for log in build/wine-tests.log build/wine32-tests.log; do
    for test in $(passed_on_second_try "$log"); do
        echo "PASSED ONLY ON A SECOND TRY ($log): $test"
    done
done
[ "$failed" -eq 0 ] || status=1
echo "all tests: $((total - failed)) passed, $failed failed"
exit $status
