#!/usr/bin/env bash
# Builds and runs both benchmarks and prints their figures (docs/performance.md explains them):
#   - the call text of one packet, natively (Google Benchmark, Release -O2), against a snprintf builder;
#   - packets through the real plug-in DLL under Wine, against the bare message round trip: the i686 build (the
#     shipped DLL's code and flags) under 32-bit Wine where this machine runs 32-bit code, and the x86_64 build
#     under 64-bit Wine, in one run.
# Each benchmark builds in a tree of its own (presets bench, bench-wine, bench-wine32: build/bench,
# build/bench-wine, build/bench-wine32); the test trees are not touched.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/machine.sh

tools/setup.sh

tools/build.sh bench call_text_bench >/dev/null
tools/build.sh bench-wine dispatch_bench comctl32_stub >/dev/null
builds=(win64)
if runs_32_bit_code; then
    tools/build.sh bench-wine32 dispatch_bench comctl32_stub >/dev/null
    builds=(win32 win64)
fi

echo "== machine =="
echo "$(nproc) cores: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1); load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ${#builds[@]} -eq 2 ]; then
    echo "$(/usr/lib/wine/wine64 --version); this machine runs 32-bit code: the i686 and the x86_64 builds run"
else
    echo "$(/usr/lib/wine/wine64 --version); the x86_64 build only: $why_not_32_bit"
fi
echo
echo "== call text of one packet, natively =="
build/bench/bench/call_text_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_color=false
echo
for arch in "${builds[@]}"; do
    if [ $arch = win32 ]; then tree=build/bench-wine32 build="i686 build, 32-bit Wine"; else tree=build/bench-wine build="x86_64 build, 64-bit Wine"; fi
    echo "== packets through the plug-in: $build =="
    KUMO_WINE_ARCH=$arch tools/wine-run.sh $tree/bench/dispatch_bench.exe
    echo
    # The plug-in's other hook: a comctl32 without subclassing makes it replace the window procedure.
    KUMO_WINE_ARCH=$arch KUMO_DLL_OVERRIDES=comctl32=n tools/wine-run.sh $tree/bench/dispatch_bench.exe window-procedure
    echo
done
