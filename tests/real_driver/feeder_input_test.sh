#!/usr/bin/env bash
# The feeder refuses a bad stroke file whole, naming the file, the line and what was expected, before it sends
# anything. Needs no X server: --print-device-values validates as a replay does.
#   feeder_input_test.sh FEEDER
# Prints "feeder input checks: N passed, N failed".
set -uo pipefail
feeder=${1:?usage: feeder_input_test.sh FEEDER}
folder=$(mktemp -d "${TMPDIR:-/tmp}/kumo-feeder-input.XXXXXX")
trap 'rm -rf "$folder"' EXIT
good='0 0 0 100 100 0 0 0 0 900 0'
# name|stroke text (\n between lines)|the message expected after "tablet_feeder: FILE:"
cases=(
    "malformed|$good\n8 0 0 100 abc 0 0 0 0 900 0|2: 11 numbers expected (time cursor buttons x y z pressure tangent azimuth altitude twist; time and cursor and buttons not negative), found 'abc 0 0 0 0 900 0' (nothing was sent)"
    "short|$good\n8 0 0 100 100 0 0 0 0 900|2: 11 numbers expected (time cursor buttons x y z pressure tangent azimuth altitude twist; time and cursor and buttons not negative), found the end of the line (nothing was sent)"
    "x out of range|$good\n8 0 0 44705 100 0 0 0 0 900 0|2: the column 'x' (ABS_X): a value from 0 to 44704 expected, found 44705 (nothing was sent)"
    "pressure out of range|$good\n8 0 0 100 100 0 2048 0 0 900 0|2: the column 'pressure' (ABS_PRESSURE): a value from 0 to 2047 expected, found 2048 (nothing was sent)"
)
passed=0 failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name text expected <<<"$entry"
    file=$folder/stroke.txt
    printf "$text\n" >"$file"
    answer=$("$feeder" --print-device-values "$file" 2>&1 >/dev/null)
    code=$?
    if [ $code -eq 1 ] && [ "$answer" = "tablet_feeder: $file:$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "feeder input $name: exit $code, said: $answer"
        echo "  expected exit 1 and: tablet_feeder: $file:$expected"
    fi
done
echo "feeder input checks: $passed passed, $failed failed"
[ $failed -eq 0 ]
