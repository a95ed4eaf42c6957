#!/usr/bin/env bash
# Configures a build tree from its CMake preset and builds it, or only the named targets, with KUMO_JOBS jobs
# (default: one per core). Every script and test that builds goes through here.
#   tools/build.sh PRESET [TARGET...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=${1:?usage: tools/build.sh PRESET [TARGET...]}
shift
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${KUMO_JOBS:-$(nproc)}" "${targets[@]}"
