# The tablet tester against Wine's wintab32, sourced by real_driver_bed.sh --tester (which has started the X
# server, made the prefix, set $wine, $work, $bin, $stroke, $here, $repo and defined feed_stroke): the tester
# started beside the plug-in as a user starts it, from C:\kumo_wintab in the prefix (the window shows where the
# plug-in is: a folder a user would have, not the bed's temporary one), the stroke fed once its window shows the
# mode, a screenshot of the X screen taken while the window still shows the stroke, then check_tester_screen.py.
# Nothing moves the pointer after the stroke: the plug-in drains the driver's queue by itself in both modes.
#   run_tester_session pen|mouse en|ja
#   $tester_keep: a folder to keep pen mode's screenshots in as docs/ names them (empty: not kept)
# Pen mode also saves the stroke it received (--save-stroke); replay_tester_stroke then plays that file to the
# tester with the virtual tablet instead of Wine's driver and compares the two runs' calls
# (check_tester_replay.py).

# The tester's own folder on the prefix's drive C:, laid anew for each run.
tester_home=$WINEPREFIX/drive_c/kumo_wintab

# The window's title once a session is open, in each language (src/tester/window_texts.h).
tester_title() {
    case $2 in
    en) echo "kumo_wintab tester - $1 mode" ;;
    ja) if [ "$1" = pen ]; then echo "kumo_wintab テスター - ペンモード"; else echo "kumo_wintab テスター - マウスモード"; fi ;;
    esac
}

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
    local mode=$1 lang=$2 folder=$work/tester-$1-$2 title
    title=$(tester_title "$mode" "$lang")
    local saves=(--save-calls calls.txt --save-picture canvas.bmp --save-report report.txt)
    [ "$mode" = pen ] && saves+=(--save-stroke stroke.txt)
    rm -rf "$tester_home" "$folder"
    mkdir -p "$tester_home"
    cp "$bin/kumo_wintab_tester.exe" "$bin/kumo_wintab.dll" "$tester_home/"
    (
        cd "$tester_home" && WINEDLLOVERRIDES="mscoree,mshtml=" timeout 90 "$wine" kumo_wintab_tester.exe --$mode \
            --lang "$lang" "${saves[@]}" --exit-when-idle 5000 --exit-after-ms 60000 >"$tester_home/out.txt" \
            2>"$tester_home/err.txt" </dev/null
        echo $? >"$tester_home/exit_code"
    ) &
    local tester=$!
    if await_tester_window $tester "$title"; then
        feed_stroke "$tester_home"
        # The last packets are drawn when their messages are dispatched: a second, then the picture, well before
        # the tester closes (5 s after its last call).
        sleep 1
        xwd -root -silent >"$tester_home/screen.xwd" 2>>"$tester_home/feeder.txt" ||
            echo "xwd failed" >>"$tester_home/feeder.txt"
    else
        echo "the window \"$title\" did not appear within 30 s" >>"$tester_home/feeder.txt"
    fi
    wait $tester
    mv "$tester_home" "$folder"
    local keep=()
    if [ -n "${tester_keep:-}" ] && [ "$mode" = pen ]; then
        local name=tester_real_driver.png
        [ "$lang" = ja ] && name=tester_real_driver.ja.png
        keep=(--keep-png "$tester_keep/$name")
    fi
    python3 "$here/check_tester_screen.py" --run "$arch tester $mode $lang" --mode "$mode" --lang "$lang" \
        --device-values "$work/device_values.txt" --report "$here/expected_report.txt" \
        --exit-code "$(cat "$folder/exit_code")" --folder "$folder" "${keep[@]}"
}

# The stroke that pen mode's run (in language $1) saved, played by the virtual tablet of the release (the build
# for users, the sample profile with the maxima the stroke file names) to the tester: no X input at all.
replay_tester_stroke() {
    local recorded=$work/tester-pen-$1 folder=$work/tester-replay
    rm -rf "$tester_home" "$folder"
    mkdir -p "$tester_home"
    cp "$bin/kumo_wintab_tester.exe" "$bin/kumo_wintab.dll" "$bin/user_driver/wintab32.dll" "$tester_home/"
    if [ -f "$recorded/stroke.txt" ]; then
        cp "$recorded/stroke.txt" "$tester_home/wintab_stroke.txt"
        # The sample profile, then the lines the stroke file gives for its maxima (a later key replaces one).
        { cat "$repo/sim/data/sample_profile.txt"; sed -n 's/^#   \(device\.0\.[a-z]* = .*\)$/\1/p' "$recorded/stroke.txt"; } \
            >"$tester_home/wintab_profile.txt"
    fi
    (
        cd "$tester_home" && WINEDLLOVERRIDES="mscoree,mshtml=;wintab32=n" timeout 90 "$wine" kumo_wintab_tester.exe \
            --pen --lang en --save-calls calls.txt --exit-when-idle 2000 --exit-after-ms 60000 \
            >"$tester_home/out.txt" 2>"$tester_home/err.txt" </dev/null
        echo $? >"$tester_home/exit_code"
    )
    mv "$tester_home" "$folder"
    python3 "$here/check_tester_replay.py" --run "$arch tester replay" --recorded "$recorded" --replayed "$folder"
}
