#!/usr/bin/env bash
# The long differential run of the number writing: put_ratio against snprintf for PAIRS pairs (default 10^8),
# natively, in the benchmark tree (build/bench, Release -O2). A one-off check, not part of the test command;
# docs/performance.md gives the last run. Exits non-zero on a mismatch.
#   tools/ratio-sweep.sh [PAIRS] [SEED]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --no-warn-unused-cli -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKUMO_BENCH=ON -DKUMO_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target ratio_sweep -j "${KUMO_JOBS:-2}" >/dev/null
build/bench/bench/ratio_sweep "$@"
