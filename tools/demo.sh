#!/usr/bin/env bash
# The main job: a whole tablet session as a script would run it, with the simulated tablet driver, under Wine.
#   tools/demo.sh [--out DIR] [--profile FILE] [--stroke FILE]
#   tools/demo.sh --real-driver [--out DIR]
# The host program (kumo_host.exe --demo; the i686 build where the machine runs 32-bit code, else the x86_64
# build, and it says which) prints the session and writes an SVG of what the script's handler
# received into DIR (default build/demo); a PNG of it is made here when rsvg-convert or ImageMagick is there.
# --real-driver replays the sample stroke through Wine's own wintab32 instead, from an emulated tablet on an X
# server (tests/real_driver), with the shipped i686 DLL where this machine runs 32-bit code, else the x86_64
# build; the session's calls are checked against what the driver queued.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=build/demo
host_options=()
real_driver=0
while [ $# -gt 0 ]; do
    case $1 in
    --out) out=${2:?--out expects a folder}; shift 2 ;;
    --profile | --stroke) host_options+=("$1" "Z:$(realpath -m "${2:?$1 expects a file}")"); shift 2 ;;
    --real-driver) real_driver=1; shift ;;
    *) echo "usage: tools/demo.sh [--out DIR] [--profile FILE] [--stroke FILE] | --real-driver [--out DIR]" >&2
       exit 1 ;;
    esac
done
tools/setup.sh
to_png() {
    if command -v rsvg-convert >/dev/null; then
        rsvg-convert --background-color=white -o "${1%.svg}.png" "$1"
    elif command -v convert >/dev/null; then
        convert "$1" "${1%.svg}.png" 2>/dev/null || true
    fi
    [ -f "${1%.svg}.png" ] && echo "demo: the same as PNG: ${1%.svg}.png"
    return 0
}
if [ $real_driver = 1 ]; then
    [ ${#host_options[@]} -eq 0 ] || { echo "demo: --real-driver replays the sample stroke; --profile and --stroke are for the simulated driver" >&2; exit 1; }
    for preset in product wine; do
        tools/build.sh $preset kumo_host comctl32_stub >/dev/null
    done
    mkdir -p "$out"
    out=$(realpath "$out")
    rm -f "$out/kumo_real_driver_stroke.svg" "$out/kumo_real_driver_stroke.png"
    tools/real-driver.sh --picture "$out"
    status=$?
    [ -f "$out/kumo_real_driver_stroke.svg" ] || { echo "demo: the real-driver session did not run" >&2; exit 1; }
    echo "demo: picture of what the handler received: $out/kumo_real_driver_stroke.svg"
    to_png "$out/kumo_real_driver_stroke.svg"
    exit $status
fi
# The shipped code: the i686 build under 32-bit Wine where this machine runs 32-bit code.
source tools/machine.sh
if runs_32_bit_code; then
    preset=wine32 arch=win32
    echo "demo: the i686 build (the shipped DLL's code) under 32-bit Wine"
else
    preset=wine arch=win64
    echo "demo: the x86_64 build under 64-bit Wine; the i686 build cannot run: $why_not_32_bit"
fi
tools/build.sh $preset kumo_host >/dev/null
mkdir -p "$out"
out=$(realpath "$out")
picture=$out/kumo_demo_stroke.svg
rm -f "$picture" "${picture%.svg}.png"
KUMO_WINE_ARCH=$arch tools/wine-run.sh build/$preset/bin/kumo_host.exe --demo --out "Z:$out" "${host_options[@]}"
echo "demo: picture of what the handler received: $picture"
to_png "$picture"
