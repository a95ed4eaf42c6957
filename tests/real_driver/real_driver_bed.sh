#!/usr/bin/env bash
# The plug-in against a Wintab implementation we did not write: Wine's built-in wintab32, fed by the emulated
# Wacom pen through Xorg and the Wacom X driver (sim/real_driver). The host program runs a script's session in
# pen mode and in mouse mode while the feeder replays a stroke, with both hooks (comctl32 subclassing; the
# procedure replaced, with a comctl32 that lacks subclassing) and both driver load orders (before the host's
# window exists; at the plug-in's first command, after it). tests/real_driver/check_run.py checks each run.
#
#   real_driver_bed.sh ARCH BIN_DIR [--stroke FILE] [--picture DIR | --tester [PNG]]
#     ARCH     win64 or win32: the Wine that runs BIN_DIR's programs
#     BIN_DIR  a build's bin folder: kumo_host.exe, kumo_runtime.dll, kumo_wintab.dll, comctl32_stub/
#     --stroke the stroke to replay (default sim/data/sample_stroke.txt)
#     --picture one run only (subclassing, driver at the first command), its picture written into DIR
#     --tester  the tablet tester's window instead of the host program's sessions, checked on a screenshot of the
#               X screen (tester_session.sh); PNG: keep that screenshot there
#
# Prints one line per run and "real driver ARCH checks: N passed, N failed". Exit codes: 0 every check passed;
# 1 a check failed; 77 the bed cannot run on this machine (one line says what and why; nothing was checked).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
arch=${1:-}
bin=${2:-}
shift 2 2>/dev/null || true
stroke=$repo/sim/data/sample_stroke.txt
picture_dir=
tester=0 tester_keep=
while [ $# -gt 0 ]; do
    case $1 in
    --stroke) stroke=$(realpath "${2:?--stroke expects a file}"); shift 2 ;;
    --picture) picture_dir=$(realpath -m "${2:?--picture expects a folder}"); shift 2 ;;
    --tester) tester=1; shift; case ${1:-} in *.png) tester_keep=$(realpath -m "$1"); shift ;; esac ;;
    *) echo "real_driver_bed.sh: unexpected argument $1" >&2; exit 2 ;;
    esac
done

cannot_run() {
    echo "real driver $arch: the bed did not run: $*"
    exit 77
}

case $arch in
win64) wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64 xi=/usr/lib/x86_64-linux-gnu/libXi.so.6 ;;
win32) wine=/usr/lib/wine/wine wineserver=/usr/lib/wine/wineserver32 xi=/usr/lib/i386-linux-gnu/libXi.so.6 ;;
*) echo "usage: real_driver_bed.sh win64|win32 BIN_DIR [--stroke FILE] [--picture DIR]" >&2; exit 2 ;;
esac
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
[ -x "$wine" ] || cannot_run "$wine is missing (Wine for $arch)"
# Wine loads libXi at run time: without it Wine reports no tablet at all.
[ -e "$xi" ] || cannot_run "$xi is missing (libXi for $arch Wine: Debian package libxi6${arch/win64/}${arch/win32/:i386})"
needed=(kumo_host.exe kumo_runtime.dll kumo_wintab.dll comctl32_stub/comctl32.dll)
[ $tester = 1 ] && needed=(kumo_wintab_tester.exe kumo_wintab.dll)
command -v xinput >/dev/null || cannot_run "xinput is missing (Debian package xinput)"
[ $tester = 1 ] && ! command -v xwd >/dev/null && cannot_run "xwd is missing (Debian package x11-apps)"
for file in "${needed[@]}"; do
    [ -f "$bin/$file" ] || cannot_run "$bin/$file is missing (build it first)"
done
command -v python3 >/dev/null || cannot_run "python3 is missing"

started=$(date +%s%3N)
"$repo/sim/real_driver/build.sh" "$repo/build/real_driver" >/dev/null || cannot_run "the X side did not build"
server_lines=$("$repo/sim/real_driver/x_server.sh" start "$repo/build/real_driver" 2>&1 >/tmp/kumo-x-env.$$)
server_status=$?
server_env=$(cat /tmp/kumo-x-env.$$)
rm -f /tmp/kumo-x-env.$$
[ $server_status -eq 0 ] || cannot_run "${server_lines#x_server.sh: the real-driver bed cannot run: }"
eval "$server_env"

work=$(mktemp -d "${TMPDIR:-/tmp}/kumo-real-driver-runs.XXXXXX")
export WINEPREFIX=$repo/build/wineprefix-x11-$arch WINEARCH=$arch WINEDEBUG=-all LANG=C.UTF-8
export DISPLAY=$KUMO_X_DISPLAY
finish() {
    "$wineserver" -k >/dev/null 2>&1
    "$repo/sim/real_driver/x_server.sh" stop "$KUMO_X_PID" "$KUMO_X_STATE" >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT

# A prefix of its own with Wine's X11 graphics driver (not the null one of the other suites), made once.
if [ ! -f "$WINEPREFIX/.kumo-ready" ]; then
    rm -rf "$WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init </dev/null >/dev/null 2>&1
    "$wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] || cannot_run "Wine could not make a $arch prefix in $WINEPREFIX"
    touch "$WINEPREFIX/.kumo-ready"
fi
"$wineserver" -p10 </dev/null >/dev/null 2>&1

"$repo/build/real_driver/tablet_feeder" --print-device-values "$stroke" >"$work/device_values.txt" || exit 1

# Replays the stroke through the feeder, then waits (up to 5 s) until the X server has taken in its end: every
# tool of the tablet out of proximity. The server sends each client an event as it takes it in, so whatever
# follows (the host's signal, a nudge of the pointer) reaches Wine after the pen's leaving, however late the
# server's input thread ran. Failures go into FOLDER/feeder.txt, which the checks read.
feed_stroke() {
    local folder=$1 waited=0 device out
    KUMO_TABLET_SOCKET=$KUMO_TABLET_SOCKET "$repo/build/real_driver/tablet_feeder" "$stroke" \
        >>"$folder/feeder.txt" 2>&1 || echo "feeder failed: exit $?" >>"$folder/feeder.txt"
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
run_session() {
    local hook=$1 order=$2 name=$1-$2
    local folder=$work/$name
    mkdir -p "$folder"
    cp "$bin/kumo_host.exe" "$bin/kumo_runtime.dll" "$bin/kumo_wintab.dll" "$folder/"
    local overrides="mscoree,mshtml="
    if [ "$hook" = replaced ]; then
        cp "$bin/comctl32_stub/comctl32.dll" "$folder/"
        overrides="$overrides;comctl32=n"
    fi
    local options=(--fill-screen)
    [ "$order" = driver-first ] && options+=(--driver-first)
    local z="Z:$folder"
    {
        echo "WT情報取得"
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
        feed_stroke "$folder"
        touch "$folder/fed-$mode"
    done
    wait $host
    python3 "$here/check_run.py" --run "$arch $name" --device-values "$work/device_values.txt" \
        --report "$here/expected_report.txt" --exit-code "$(cat "$folder/exit_code")" \
        --output "$folder/out.txt" --errors "$folder/err.txt" --feeder "$folder/feeder.txt"
}

passed=0 failed=0
if [ $tester = 1 ]; then
    source "$here/tester_session.sh"
    for mode in pen mouse; do
        if run_tester_session $mode; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done
    echo "real driver $arch tester: 2 runs in $((($(date +%s%3N) - started) / 1000)) s"
    echo "real driver $arch tester checks: $passed passed, $failed failed"
    [ $failed -eq 0 ]
    exit
fi
if [ -n "$picture_dir" ]; then
    mkdir -p "$picture_dir"
    runs=("subclassed first-command")
else
    runs=("subclassed first-command" "subclassed driver-first" "replaced first-command" "replaced driver-first")
fi
for run in "${runs[@]}"; do
    # shellcheck disable=SC2086
    if run_session $run; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "real driver $arch: ${#runs[@]} runs in $((($(date +%s%3N) - started) / 1000)) s"
echo "real driver $arch checks: $passed passed, $failed failed"
[ $failed -eq 0 ]
