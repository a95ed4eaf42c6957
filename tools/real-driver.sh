#!/usr/bin/env bash
# The real-driver bed (tests/real_driver) for each architecture this machine runs: the shipped i686 DLL under
# 32-bit Wine where the machine runs 32-bit code, the x86_64 build under 64-bit Wine. Expects both build trees
# (tools/run-tests.sh builds them). For each architecture the host program's sessions, then the tablet tester's
# window, checked on a screenshot of the X screen.
#   tools/real-driver.sh [--picture DIR]   with --picture: one session, on the first architecture that runs,
#                                          its picture written into DIR
# Prints each run, a line for each architecture or part of the bed that did not run and why (and for each check
# that a busy machine left unjudged), and "real driver checks: N passed, N failed".
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
picture=()
[ "${1:-}" = --picture ] && picture=(--picture "${2:?--picture expects a folder}")

source tools/machine.sh

passed=0 failed=0 not_run=() not_judged=()
count_checks() {
    local p f
    read -r p f <<<"$(echo "$1" | sed -n 's/^.* checks: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' | tail -1)"
    passed=$((passed + ${p:-0}))
    failed=$((failed + ${f:-1}))
}

# run_bed LABEL BED_ARGUMENTS...: one run of the bed, its checks counted; 1 when the bed could not run here
# (exit code 77), with the reason kept for the closing lines.
run_bed() {
    local label=$1 output code
    shift
    output=$(tests/real_driver/real_driver_bed.sh "$@" 2>&1)
    code=$?
    echo "$output"
    while IFS= read -r line; do
        not_judged+=("$line")
    done < <(echo "$output" | sed -n 's/^real driver \(win[0-9]*\): not judged: /\1 /p')
    while IFS= read -r line; do
        not_run+=("$line")
    done < <(echo "$output" | sed -n 's/^real driver \(win[0-9]*\): not run: /\1 /p')
    if [ $code -eq 77 ]; then
        not_run+=("$label: $(echo "$output" | sed -n 's/.*the bed did not run: //p' | head -1)")
        return 1
    fi
    count_checks "$output"
}

# The feeder's refusal of bad stroke files needs no X server.
if [ ${#picture[@]} -eq 0 ]; then
    if sim/real_driver/build.sh build/real_driver >/dev/null; then
        output=$(tests/real_driver/feeder_input_test.sh build/real_driver/tablet_feeder 2>&1)
        echo "$output"
        count_checks "$output"
    else
        not_run+=("the feeder: sim/real_driver/build.sh failed")
    fi
fi

for arch in win32 win64; do
    if [ $arch = win32 ]; then
        bin=build/product/bin
        if ! runs_32_bit_code; then
            echo "real driver win32: did not run: $why_not_32_bit"
            not_run+=("win32: $why_not_32_bit")
            continue
        fi
    else
        bin=build/wine/bin
    fi
    run_bed "$arch" $arch $bin "${picture[@]}" || continue
    [ ${#picture[@]} -gt 0 ] && break
    # The tablet tester's window with the same driver, checked on a screenshot of the X screen.
    run_bed "$arch tester" $arch $bin --tester || continue
done
for line in "${not_run[@]}"; do
    echo "real driver not run: $line"
done
for line in "${not_judged[@]}"; do
    echo "real driver not judged: $line"
done
echo "real driver checks: $passed passed, $failed failed"
[ $failed -eq 0 ]
