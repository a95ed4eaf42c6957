# The tablet tester against Wine's wintab32, sourced by real_driver_bed.sh --tester (which has started the X
# server, made the prefix, set $wine, $work, $bin, $stroke, $here, $repo and defined feed_stroke): the tester
# started beside the plug-in as a user starts it, the stroke fed once its window shows the mode, a screenshot of
# the X screen taken while the window still shows the stroke, then check_tester_screen.py.
#   run_tester_session pen|mouse
#   $tester_keep: where to keep pen mode's screenshot as PNG (empty: not kept)

# Waits up to 30 s for a mapped top-level window titled $2 on the X screen while process $1 runs; 1 when it
# did not come.
await_tester_window() {
    local waited=0
    while [ $waited -lt 300 ]; do
        xwininfo -root -tree 2>/dev/null | grep -qF "\"$2\"" && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
    return 1
}

run_tester_session() {
    local mode=$1 folder=$work/tester-$1 title="kumo_wintab tester - $1 mode"
    mkdir -p "$folder"
    cp "$bin/kumo_wintab_tester.exe" "$bin/kumo_wintab.dll" "$folder/"
    (
        cd "$folder" && WINEDLLOVERRIDES="mscoree,mshtml=" timeout 90 "$wine" kumo_wintab_tester.exe --$mode --lang en \
            --save-calls calls.txt --save-picture canvas.bmp --save-report report.txt --exit-when-idle 5000 \
            --exit-after-ms 60000 >"$folder/out.txt" 2>"$folder/err.txt" </dev/null
        echo $? >"$folder/exit_code"
    ) &
    local tester=$!
    if await_tester_window $tester "$title"; then
        feed_stroke "$folder"
        # Mouse mode takes the packets queued after the last move (the pen lifting and leaving) at the next one.
        if [ "$mode" = mouse ]; then
            "$repo/build/real_driver/tablet_feeder" --nudge >>"$folder/feeder.txt" 2>&1 ||
                echo "nudge failed: exit $?" >>"$folder/feeder.txt"
        fi
        # The last packets are drawn when their messages are dispatched: a second, then the picture, well before
        # the tester closes (5 s after its last call).
        sleep 1
        xwd -root -silent >"$folder/screen.xwd" 2>>"$folder/feeder.txt" || echo "xwd failed" >>"$folder/feeder.txt"
    else
        echo "the window \"$title\" did not appear within 30 s" >>"$folder/feeder.txt"
    fi
    wait $tester
    local keep=()
    [ -n "${tester_keep:-}" ] && [ "$mode" = pen ] && keep=(--keep-png "$tester_keep")
    python3 "$here/check_tester_screen.py" --run "$arch tester $mode" --mode "$mode" --device-values "$work/device_values.txt" \
        --report "$here/expected_report.txt" --exit-code "$(cat "$folder/exit_code")" --folder "$folder" "${keep[@]}"
}
