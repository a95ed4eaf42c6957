#!/usr/bin/env bash
# The plug-in against a Wintab implementation we did not write: Wine's built-in wintab32, fed by the emulated
# Wacom pen through Xorg and the Wacom X driver (sim/real_driver). The host program runs a script's session in
# pen mode and in mouse mode while the feeder replays a stroke, in the situations a script writer meets:
#
#   subclassed|replaced-first-command|driver-first[-child-windows]
#                  the host window over the whole screen, both hooks (comctl32 subclassing; the procedure
#                  replaced, with a comctl32 that lacks subclassing), both driver load orders (before the host's
#                  window exists; at the plug-in's first command, after it); the report of WT情報取得; each
#                  again with two nested canvas child windows covering the host window's client area
#   lift-and-leave-subclassed|replaced
#                  the pen lifts where it stands and leaves: no pointer move after the last drawn sample
#   slow-handler   the handler computes 30 ms a call over a 1 s stroke at 200 Hz
#   monitors-right-primary, monitors-right-second, monitors-left-primary, monitors-left-second
#                  two monitors side by side (the second right or left of the primary), the host window on one
#                  of them and a short stroke over it; each with another of the four hooks and load orders
#
# No session gets any input after its stroke: every packet must reach the handler without a pointer move, the
# last within 100 ms after the pen left (but with the slow handler). tests/real_driver/check_run.py checks each
# run; check_latency.py the latency from the device frame to the handler over the one-monitor runs (but the
# slow handler's), for each mode.
#
#   real_driver_bed.sh ARCH BIN_DIR [--stroke FILE] [--picture DIR | --tester [DIR] | --part PART [--latencies FILE]]
#     ARCH     win64 or win32: the Wine that runs BIN_DIR's programs
#     BIN_DIR  a build's bin folder: kumo_host.exe, kumo_runtime.dll, kumo_wintab.dll, comctl32_stub/
#     --stroke the stroke of the full-screen sessions (default sim/data/sample_stroke.txt)
#     --picture one run only (subclassed, driver at the first command), its picture written into DIR
#     --tester  the tablet tester's window instead of the host program's sessions, checked on a screenshot of the
#               X screen (tester_session.sh): pen mode in English and in Japanese, mouse mode in English, then the
#               stroke pen mode saved replayed by the virtual tablet; DIR: keep pen mode's screenshots there as
#               tester_real_driver.png (English) and tester_real_driver.ja.png (Japanese)
#     --part    one part of the bed, each a CTest test of its own (tests/real_driver/CMakeLists.txt):
#               one-monitor  the full-screen, lift-and-leave and slow-handler sessions; the latencies go into
#                            --latencies FILE for check_latency.py, which then judges them on its own
#               latency-pen, latency-mouse  check_latency.py over the latencies one-monitor wrote into
#                            --latencies FILE (77 when it did not run)
#               monitors-right, monitors-left  the two-monitor sessions of that layout; 77 when its X server
#                            cannot start
#
# KUMO_REAL_DRIVER_KEEP=1 keeps each run's folder (script, output, frame times) and says where.
#
# Prints one line per run and "real driver ARCH checks: N passed, N failed"; a check that a busy machine left
# unjudged, and runs whose X server could not start (the two monitors'), are named again before that line
# ("real driver ARCH: not judged: ...", "real driver ARCH: not run: ..."). Exit codes: 0 every check passed (or was not
# judged or run); 1 a check failed; 77 the bed cannot run on this machine (one line says what and why; nothing
# was checked).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
arch=${1:-}
bin=${2:-}
shift 2 2>/dev/null || true
stroke=$repo/sim/data/sample_stroke.txt
picture_dir=
tester=0 tester_keep=
part=all latencies_file=
while [ $# -gt 0 ]; do
    case $1 in
    --stroke) stroke=$(realpath "${2:?--stroke expects a file}"); shift 2 ;;
    --picture) picture_dir=$(realpath -m "${2:?--picture expects a folder}"); shift 2 ;;
    --tester) tester=1; shift; case ${1:-} in "" | --*) ;; *) tester_keep=$(realpath -m "$1"); shift ;; esac ;;
    --part) part=${2:?--part expects the name of a part}; shift 2 ;;
    --latencies) latencies_file=$(realpath -m "${2:?--latencies expects a file}"); shift 2 ;;
    *) echo "real_driver_bed.sh: unexpected argument $1" >&2; exit 2 ;;
    esac
done

cannot_run() {
    echo "real driver $arch: the bed did not run: $*"
    exit 77
}

case $arch in
win64) wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64 libraries=/usr/lib/x86_64-linux-gnu ;;
win32) wine=/usr/lib/wine/wine wineserver=/usr/lib/wine/wineserver32 libraries=/usr/lib/i386-linux-gnu ;;
*) echo "usage: real_driver_bed.sh win64|win32 BIN_DIR [--stroke FILE] [--picture DIR]" >&2; exit 2 ;;
esac
case $part in
all | one-monitor | latency-pen | latency-mouse) first_layout=one ;;
monitors-right | monitors-left) first_layout=${part#monitors-} ;;
*) echo "real_driver_bed.sh: --part expects one-monitor, latency-pen, latency-mouse, monitors-right or" \
        "monitors-left, not $part" >&2; exit 2 ;;
esac
# A file of latencies is whole or missing: one-monitor makes it anew once its sessions start.
[ $part = one-monitor ] && rm -f "${latencies_file:?--part one-monitor expects --latencies FILE}"
source "$repo/tools/machine.sh"
if [ $arch = win32 ] && ! runs_32_bit_code; then
    cannot_run "$why_not_32_bit"
fi
if [ $part = latency-pen ] || [ $part = latency-mouse ]; then
    [ -f "${latencies_file:?--part $part expects --latencies FILE}" ] ||
        cannot_run "no latencies: the one-monitor sessions did not run ($latencies_file)"
    PYTHONDONTWRITEBYTECODE=1 python3 "$here/check_latency.py" --run "$arch" --mode "${part#latency-}" \
        --latencies "$latencies_file"
    exit
fi
package_arch=${arch/win64/}
package_arch=${package_arch/win32/:i386}
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
[ -x "$wine" ] || cannot_run "$wine is missing (Wine for $arch)"
# Wine loads libXi and libXinerama at run time: without the first it reports no tablet at all, without the
# second one monitor where the X screen has two.
[ -e "$libraries/libXi.so.6" ] ||
    cannot_run "$libraries/libXi.so.6 is missing (libXi for $arch Wine: Debian package libxi6$package_arch)"
[ -e "$libraries/libXinerama.so.1" ] ||
    cannot_run "$libraries/libXinerama.so.1 is missing (Xinerama for $arch Wine: Debian package libxinerama1$package_arch)"
needed=(kumo_host.exe kumo_runtime.dll kumo_wintab.dll comctl32_stub/comctl32.dll)
[ $tester = 1 ] && needed=(kumo_wintab_tester.exe kumo_wintab.dll user_driver/wintab32.dll)
command -v xinput >/dev/null || cannot_run "xinput is missing (Debian package xinput)"
[ $tester = 1 ] && ! command -v xwd >/dev/null && cannot_run "xwd is missing (Debian package x11-apps)"
for file in "${needed[@]}"; do
    [ -f "$bin/$file" ] || cannot_run "$bin/$file is missing (build it first)"
done
command -v python3 >/dev/null || cannot_run "python3 is missing"

started=$(date +%s%3N)
"$repo/sim/real_driver/build.sh" "$repo/build/real_driver" >/dev/null || cannot_run "the X side did not build"
work=$(mktemp -d "${TMPDIR:-/tmp}/kumo-real-driver-runs.XXXXXX")
export WINEPREFIX=$repo/build/wineprefix-x11-$arch WINEARCH=$arch WINEDEBUG=-all LANG=C.UTF-8
# The checks import each other: no bytecode caches in the source tree.
export PYTHONDONTWRITEBYTECODE=1
KUMO_X_PID=

# The X server of a monitor layout (one, right, left: x_server.sh), and a wineserver whose desktop sees it. One
# at a time: the previous server and the wineserver are stopped first. 1 with $x_failure set when the server
# could not start.
start_x() {
    stop_x
    local lines
    if ! lines=$("$repo/sim/real_driver/x_server.sh" start "$repo/build/real_driver" --layout "$1" 2>&1 \
        >"$work/x-env"); then
        x_failure=${lines#x_server.sh: the real-driver bed cannot run: }
        return 1
    fi
    eval "$(cat "$work/x-env")"
    export DISPLAY=$KUMO_X_DISPLAY
}
stop_x() {
    [ -n "$KUMO_X_PID" ] || return 0
    "$wineserver" -k >/dev/null 2>&1
    "$wineserver" -w >/dev/null 2>&1
    "$repo/sim/real_driver/x_server.sh" stop "$KUMO_X_PID" "$KUMO_X_STATE" >/dev/null 2>&1
    KUMO_X_PID=
}
finish() {
    stop_x
    if [ -n "${KUMO_REAL_DRIVER_KEEP:-}" ]; then
        echo "real driver $arch: the runs' folders kept in $work"
    else
        rm -rf "$work"
    fi
}
trap finish EXIT
if [ $first_layout = one ]; then
    start_x one || cannot_run "$x_failure"
else
    start_x $first_layout || cannot_run "the X server of two monitors did not start: $x_failure"
fi
current_layout=$first_layout

# A prefix of its own with Wine's X11 graphics driver (not the null one of the other suites), made once.
source "$repo/tools/wine-prefix.sh"
make_wine_prefix "$wine" "$wineserver" || cannot_run "Wine could not make a $arch prefix in $WINEPREFIX"
"$wineserver" -p10 </dev/null >/dev/null 2>&1
# The device values of the default stroke (the tester's checks read them).
"$repo/build/real_driver/tablet_feeder" --print-device-values "$stroke" >"$work/device_values.txt" || exit 1

# The kernel's count of microseconds in which some task waited for a CPU (empty without /proc/pressure/cpu).
cpu_stall_total() {
    sed -n 's/^some .*total=\([0-9]*\)$/\1/p' /proc/pressure/cpu 2>/dev/null
}

# Replays a stroke (default $stroke) through the feeder, then waits (up to 5 s) until the X server has taken in
# its end: every tool of the tablet out of proximity. The server sends each client an event as it takes it in, so
# whatever follows (the host's signal) reaches Wine after the pen's leaving, however late the server's input
# thread ran. Failures go into FOLDER/feeder.txt, which the checks read. With MODE: the time each frame was
# written goes into FOLDER/frames-MODE.txt, and how long tasks waited for a CPU while the stroke played into
# FOLDER/contention-MODE.txt ("STALLED_US ELAPSED_US"; nothing without /proc/pressure/cpu).
#   feed_stroke FOLDER [STROKE [MODE]]
feed_stroke() {
    local folder=$1 file=${2:-$stroke} mode=${3:-} times=() waited=0 device out stall_before began
    [ -n "$mode" ] && times=(--frame-times "$folder/frames-$mode.txt")
    stall_before=$(cpu_stall_total)
    began=$(date +%s%6N)
    KUMO_TABLET_SOCKET=$KUMO_TABLET_SOCKET "$repo/build/real_driver/tablet_feeder" "${times[@]}" "$file" \
        >>"$folder/feeder.txt" 2>&1 || echo "feeder failed: exit $?" >>"$folder/feeder.txt"
    [ -n "$mode" ] && [ -n "$stall_before" ] &&
        echo "$(($(cpu_stall_total) - stall_before)) $(($(date +%s%6N) - began))" >"$folder/contention-$mode.txt"
    while [ $waited -lt 100 ]; do
        out=0
        for device in "Kumo Tablet stylus" "Kumo Tablet eraser"; do
            grep -q "Proximity=Out" <<<"$(xinput query-state "$device" 2>/dev/null)" && out=$((out + 1))
        done
        [ $out -eq 2 ] && return 0
        sleep 0.05
        waited=$((waited + 1))
    done
    echo "feeder failed: the X server did not report the pen out of proximity within 5 s" >>"$folder/feeder.txt"
}

# One run: a folder with the host, the runtime and the plug-in (and, for the replaced procedure, a comctl32
# without subclassing that Wine loads from there), the session's script, the feeder when the script says so.
#   run_session NAME HOOK ORDER STROKE LAYOUT [HOST_OPTION... [-- CHECK_OPTION...]]
# HOOK subclassed|replaced, ORDER first-command|driver-first, LAYOUT the X server's (for the checks). The
# sessions with --fill-screen ask for the report of WT情報取得 and count for the latency.
run_session() {
    local name=$1 hook=$2 order=$3 session_stroke=$4 layout=$5
    shift 5
    local folder=$work/$name options=() checks=() report=0
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        [ "$1" = --fill-screen ] && report=1
        shift
    done
    [ $# -gt 0 ] && shift && checks=("$@")
    mkdir -p "$folder"
    cp "$bin/kumo_host.exe" "$bin/kumo_runtime.dll" "$bin/kumo_wintab.dll" "$folder/"
    local overrides="mscoree,mshtml="
    if [ "$hook" = replaced ]; then
        cp "$bin/comctl32_stub/comctl32.dll" "$folder/"
        overrides="$overrides;comctl32=n"
    fi
    [ "$order" = driver-first ] && options+=(--driver-first)
    local z="Z:$folder"
    {
        [ $report = 1 ] && echo "WT情報取得"
        echo "WT受信イベント設定 ペン受信"
        for mode in pen mouse; do
            if [ $mode = pen ]; then echo "WT初期化"; else echo "WT初期化 マウスモード"; fi
            echo "WT有効"
            echo "!signal $z/ready-$mode"
            echo "!external $mode $z/fed-$mode 30000"
            echo "WT無効"
            echo "WT破棄"
        done
        [ -n "$picture_dir" ] && echo "!picture Z:$picture_dir/kumo_real_driver_stroke.svg"
        echo "!values"
    } >"$folder/script.txt"
    "$repo/build/real_driver/tablet_feeder" --print-device-values "$session_stroke" >"$folder/device_values.txt" ||
        return 1
    (
        cd "$folder" && WINEDLLOVERRIDES=$overrides timeout 90 "$wine" kumo_host.exe "${options[@]}" script.txt \
            >"$folder/out.txt" 2>"$folder/err.txt" </dev/null
        echo $? >"$folder/exit_code"
    ) &
    local host=$!
    local mode
    for mode in pen mouse; do
        local waited=0
        while [ ! -e "$folder/ready-$mode" ] && [ $waited -lt 600 ] && kill -0 $host 2>/dev/null; do
            sleep 0.05
            waited=$((waited + 1))
        done
        [ -e "$folder/ready-$mode" ] || break
        feed_stroke "$folder" "$session_stroke" $mode
        touch "$folder/fed-$mode"
    done
    wait $host
    [ $report = 1 ] && checks+=(--report "$here/expected_report.txt")
    python3 "$here/check_run.py" --run "$arch $name" --device-values "$folder/device_values.txt" \
        --exit-code "$(cat "$folder/exit_code")" --output "$folder/out.txt" --errors "$folder/err.txt" \
        --feeder "$folder/feeder.txt" --layout "$layout" --frame-times "$folder" "${checks[@]}"
}

passed=0 failed=0
count() {
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
if [ $tester = 1 ]; then
    source "$here/tester_session.sh"
    [ -n "$tester_keep" ] && mkdir -p "$tester_keep"
    for run in "pen en" "pen ja" "mouse en"; do
        count run_tester_session $run
    done
    count replay_tester_stroke en
    echo "real driver $arch tester: 4 runs in $((($(date +%s%3N) - started) / 1000)) s"
    echo "real driver $arch tester checks: $passed passed, $failed failed"
    [ $failed -eq 0 ]
    exit
fi
# Every one-monitor run but the slow handler's: each call's latency from its frame, for check_latency.py.
latencies_file=${latencies_file:-$work/latencies.txt}
: >"$latencies_file"
latency=(-- --last-call-within 100 --latencies "$latencies_file")
if [ -n "$picture_dir" ]; then
    mkdir -p "$picture_dir"
    count run_session subclassed-first-command subclassed first-command "$stroke" one --fill-screen "${latency[@]}"
    echo "real driver $arch: 1 run in $((($(date +%s%3N) - started) / 1000)) s"
    echo "real driver $arch checks: $passed passed, $failed failed"
    [ $failed -eq 0 ]
    exit
fi
runs=0
if [ $part = all ] || [ $part = one-monitor ]; then
    # Both hooks and both load orders: the host window over the whole screen, without a child window and with two
    # nested canvases over its client area.
    for hook in subclassed replaced; do
        for order in first-command driver-first; do
            count run_session $hook-$order $hook $order "$stroke" one --fill-screen "${latency[@]}"
            count run_session $hook-$order-child-windows $hook $order "$stroke" one --fill-screen --child-windows 2 \
                "${latency[@]}"
            runs=$((runs + 2))
        done
    done
    # The pen draws, lifts where it stands and leaves 30 ms later: nothing moves the pointer after the last drawn
    # sample, and nothing else happens.
    python3 "$here/make_stroke.py" "$work/stroke-lift.txt" --rate 200 --ms 300 --x-from 10000 --x-to 30000 \
        --lift-in-place 30
    for hook in subclassed replaced; do
        count run_session lift-and-leave-$hook $hook driver-first "$work/stroke-lift.txt" one --fill-screen \
            "${latency[@]}"
    done
    # A 1 s stroke at 200 Hz, every call 30 ms: the handler is still busy 5 s after the pen left.
    python3 "$here/make_stroke.py" "$work/stroke-200hz.txt" --rate 200 --ms 1000 --x-from 8000 --x-to 36000
    count run_session slow-handler replaced first-command "$work/stroke-200hz.txt" one --fill-screen --handler-ms 30
    runs=$((runs + 3))
fi
# A busy machine makes the latency what it is: then check_latency.py prints the figures as not judged (77), and
# they count neither way.
not_judged=() not_run=()
for mode in pen mouse; do
    [ $part = all ] || break
    verdict=$(python3 "$here/check_latency.py" --run "$arch" --mode $mode --latencies "$latencies_file")
    case $? in
    0) passed=$((passed + 1)) ;;
    77) not_judged+=("latency $mode: ${verdict#*: not judged: }") ;;
    *) failed=$((failed + 1)) ;;
    esac
    echo "$verdict"
done

# Two monitors of 1024x768 side by side on a 2048x768 X screen; the host window on one of them, the pointer put
# on it and a short stroke over it (the left or the right half of the tablet, which the X driver maps over the
# whole X screen). Windows' virtual screen is 0..2048 with the second monitor right of the primary, -1024..1024
# with it left.
python3 "$here/make_stroke.py" "$work/stroke-left-half.txt" --rate 200 --ms 300 --x-from 3000 --x-to 19000
python3 "$here/make_stroke.py" "$work/stroke-right-half.txt" --rate 200 --ms 300 --x-from 25700 --x-to 41700
# layout, monitor, the window's place on Windows' virtual screen, the half of the tablet and of the X screen, and
# the hook and load order (each of the four once)
for placement in "right primary 0,0 left subclassed first-command" "right second 1024,0 right replaced driver-first" \
    "left primary 0,0 right replaced first-command" "left second -1024,0 left subclassed driver-first"; do
    read -r layout monitor at half hook order <<<"$placement"
    [ $part = all ] || [ $part = monitors-$layout ] || continue
    if [ "$layout" != "${current_layout:-}" ]; then
        current_layout=$layout
        if start_x "$layout"; then
            "$wineserver" -p10 </dev/null >/dev/null 2>&1
        else
            not_run+=("monitors-$layout: the X server of two monitors did not start: $x_failure")
            echo "real driver $arch monitors-$layout: not run: the X server of two monitors did not start: $x_failure"
        fi
    fi
    [ -n "$KUMO_X_PID" ] || continue
    if [ "$half" = left ]; then pointer=512,384; else pointer=1536,384; fi
    DISPLAY=$KUMO_X_DISPLAY "$repo/build/real_driver/tablet_feeder" --pointer-at $pointer >/dev/null 2>&1 ||
        echo "real driver $arch monitors-$layout-$monitor: the pointer could not be put at $pointer"
    count run_session "monitors-$layout-$monitor" "$hook" "$order" "$work/stroke-$half-half.txt" "$layout" \
        --window-at "$at,1024,768" -- --last-call-within 100
    runs=$((runs + 1))
done
echo "real driver $arch: $runs runs in $((($(date +%s%3N) - started) / 1000)) s"
for reason in "${not_judged[@]}"; do
    echo "real driver $arch: not judged: $reason"
done
for reason in "${not_run[@]}"; do
    echo "real driver $arch: not run: $reason"
done
echo "real driver $arch checks: $passed passed, $failed failed"
[ $failed -eq 0 ]
