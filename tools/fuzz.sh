#!/usr/bin/env bash
# Fuzzes the Win32-free core with libFuzzer: builds the fuzz tree (preset fuzz, build/fuzz) and runs its CTest
# tests, one per target, each for SECONDS (default 30) from a copy of the committed seeds (tools/fuzz-target.sh).
# Exits non-zero when any target found something.
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tools/build.sh fuzz >/dev/null
# Verbose: each target's executions are shown, found or not.
KUMO_FUZZ_SECONDS=${1:-${KUMO_FUZZ_SECONDS:-30}} ctest --preset fuzz --verbose -j "${KUMO_JOBS:-$(nproc)}"
