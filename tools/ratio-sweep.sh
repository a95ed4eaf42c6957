#!/usr/bin/env bash
# The long differential run of the number writing: put_ratio against snprintf for PAIRS pairs (default 10^8),
# natively, in the benchmark tree (build/bench, Release -O2). A one-off check, not part of the test command;
# docs/performance.md gives the last run. Exits non-zero on a mismatch.
#   tools/ratio-sweep.sh [PAIRS] [SEED]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tools/build.sh bench ratio_sweep >/dev/null
build/bench/bench/ratio_sweep "$@"
