#!/usr/bin/env bash
# Runs one libFuzzer target for KUMO_FUZZ_SECONDS (default 30) from a scratch copy of its committed seeds (the
# committed corpus stays small), in a folder run.XXXXXX of the working folder (the fuzz tree). Prints its
# executions and "0 findings", or the broken invariant and where the input was kept; the scratch folder is kept
# only then. The fuzz tree's CTest test of each target (fuzz/CMakeLists.txt).
#   tools/fuzz-target.sh TARGET_FILE SEEDS_FOLDER MAX_LEN
set -uo pipefail
target=${1:?usage: fuzz-target.sh TARGET_FILE SEEDS_FOLDER MAX_LEN}
seeds=${2:?usage: fuzz-target.sh TARGET_FILE SEEDS_FOLDER MAX_LEN}
max_len=${3:?usage: fuzz-target.sh TARGET_FILE SEEDS_FOLDER MAX_LEN}
seconds=${KUMO_FUZZ_SECONDS:-30}
name=$(basename "$target")
scratch=$(mktemp -d "$PWD/run.XXXXXX")
mkdir -p "$scratch/corpus" "$scratch/findings"
cp "$seeds"/* "$scratch/corpus/"
log=$scratch/fuzz.log
"$target" -max_len="$max_len" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$scratch/findings/" "$scratch/corpus" >"$log" 2>&1
result=$?
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
findings=$(find "$scratch/findings" -type f | wc -l)
if [ "$result" -eq 0 ] && [ "$findings" -eq 0 ]; then
    echo "$name: ${executions:-?} executions in $seconds s, 0 findings"
    rm -rf "$scratch"
    exit 0
fi
echo "$name: FINDING after ${executions:-?} executions (exit $result)"
# The invariant the target reports, or the sanitizer's summary.
grep -E "^(call text|report): |^SUMMARY: |ERROR: libFuzzer" "$log" | head -5 | sed 's/^/    /'
find "$scratch/findings" -type f | sed 's/^/    input kept: /'
echo "    full log: $log"
exit 1
