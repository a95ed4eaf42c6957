#!/usr/bin/env bash
# Checks the release zip made by tools/release.sh: exactly the expected files, the DLLs and the tester PE32 for
# i386 and fit to ship (no debug section, no control function of the simulated driver's test build, only system
# imports), the virtual tablet the build for users with its nine Wintab entry points, its files those of
# sim/data, the MIT license, and the tester from the zip run beside the plug-in with the virtual tablet, its
# report of WT情報取得 byte for byte the sample report of both guides in the zip. Prints
# each file's size, one line per check and "N passed, N failed" at the end; exits non-zero on a failure.
set -uo pipefail
#   check-release.sh ZIP [files|tester]   files: all but the tester's run; tester: only that run, exit code 77
#                                       (nothing checked) where this machine runs no 32-bit code
zip=${1:?usage: check-release.sh build/release/kumo_wintab-VERSION.zip [files|tester]}
part=${2:-all}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/pe_facts.sh"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
python3 -m zipfile -e "$zip" "$unpacked" 2>/dev/null
if [ "$part" != tester ]; then
    files=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip" 2>&1)
    check "file list" "$files" "LICENSE README.txt docs/guide.en.md docs/guide.ja.md docs/tester_real_driver.ja.png docs/tester_real_driver.png kumo_wintab.dll kumo_wintab_tester.exe virtual-tablet/wintab32.dll virtual-tablet/wintab_profile.txt virtual-tablet/wintab_stroke.txt"
    # "NAME SIZE, ..." for the sections listed by objdump -h.
    section_sizes() {
        local index name size rest separator=""
        while read -r index name size rest; do
            [[ $index =~ ^[0-9]+$ ]] || continue
            printf '%s%s %d' "$separator" "$name" "$((16#$size))"
            separator=", "
        done <<<"$1"
    }
    # "present" or "absent": whether the file holds the bytes given in hex.
    find_bytes() {
        python3 -c 'import sys; print("present" if bytes.fromhex(sys.argv[2]) in open(sys.argv[1], "rb").read() else "absent")' "$1" "$2"
    }
    # Ryu's 5^0 to 5^3 as 128-bit words (top bit at 2^60), the floating-point formatting's table; and 5^-342 as
    # 128 bits, the first entry of the floating-point reading's table.
    float_formatting_table=0000000000000000000000000000001000000000000000000000000000000014000000000000000000000000000000190000000000000000000000000000401f
    float_reading_table=5ad63b92d653f4ee3f3ba10629aa3f11
    # The control functions of the simulated driver's test build all start with sim_.
    for dll in kumo_wintab.dll kumo_wintab_tester.exe virtual-tablet/wintab32.dll; do
        path=$unpacked/$dll
        sections=$($objdump -h "$path" 2>&1)
        echo "size $dll: $(stat -c %s "$path" 2>&1) bytes ($(section_sizes "$sections"))"
        check "$dll PE32 i386" "$(pe_format "$path")" "pei-i386"
        check "$dll has no debug section" "$(echo "$sections" | awk '$2 ~ /^\.z?debug/ {printf "%s ", $2}')" ""
        dump=$($objdump -p "$path" 2>&1)
        exports=$(pe_exports "$dump")
        check "$dll has no test-control export" "$(echo "$exports" | tr ' ' '\n' | grep '^sim_' | tr '\n' ' ')" ""
        system_dlls="KERNEL32.DLL MSVCRT.DLL USER32.DLL "
        [ "$dll" = kumo_wintab_tester.exe ] && system_dlls="GDI32.DLL $system_dlls"
        check "$dll imports only system DLLs" "$(pe_imports "$dump")" "$system_dlls"
        # What the C and C++ libraries bring when a module formats or reads a double, or throws: the powers-of-five
        # table of the floating-point formatting (std::to_chars), the one of the floating-point reading
        # (std::from_chars), and the exception runtime's message. Our modules write and read numbers in integers.
        check "$dll carries no floating-point formatting tables" "$(find_bytes "$path" "$float_formatting_table")" "absent"
        check "$dll carries no floating-point reading tables" "$(find_bytes "$path" "$float_reading_table")" "absent"
        check "$dll carries no exception runtime" "$(grep -ac 'terminate called' "$path")" "0"
        if [ "$dll" = kumo_wintab.dll ]; then
            # Windows calls DllMain itself: no C runtime start-up (src/plugin/CMakeLists.txt).
            entry=$(echo "$dump" | sed -n 's/^AddressOfEntryPoint[[:space:]]*0*//p')
            ordinal=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] DllMain$/\1/p')
            dll_main=$(echo "$dump" | sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' | awk -v n="$ordinal" -F'[][]' 'NF >= 5 && $2 + 0 == n && n != "" {split($5, a, " "); print a[1]}')
            check "$dll starts at DllMain" "$entry" "$dll_main"
            check "$dll within 80 KB" "$(($(stat -c %s "$path") <= 81920))" "1"
            continue
        fi
        if [ "$dll" = kumo_wintab_tester.exe ]; then
            # It starts at tester_start (src/tester/tester_start.cpp): no C runtime start-up, whose pseudo-relocation
            # code carries this message.
            check "$dll has no C runtime start-up" "$(grep -ac 'Mingw-w64 runtime failure' "$path")" "0"
            # The tester is the runtime module the plug-in binds its host entry points from.
            check "$dll exports the host entry points the plug-in calls" "$exports" "kumo_addFunction kumo_bin2var kumo_eval kumo_getFuncArg kumo_var_free kumo_var_new "
            check "$dll version resource" "$(python3 -c 'import sys; data = open(sys.argv[1], "rb").read(); key = "ProductVersion\0".encode("utf-16-le"); at = data.find(key) + len(key); at += at % 4; print(data[at:data.find(b"\0\0", at) + 1].decode("utf-16-le"))' "$path" 2>&1)" "$(basename "$zip" .zip | sed 's/^kumo_wintab-//')"
            continue
        fi
        check "$dll exports the nine Wintab entry points" "$exports" "WTClose WTEnable WTInfoA WTOpenA WTOverlap WTPacket WTPacketsGet WTQueueSizeGet WTQueueSizeSet "
        # The profile keys that make the test driver misbehave are left out of the build for users.
        check "$dll has no hostile switch" "$(grep -aoE 'packets_get_extra|packets_get_result|packet_result|open_fail_after' "$path" | sort -u | tr '\n' ' ')" ""
    done
    for file in profile stroke; do
        same=$(cmp -s "$unpacked/virtual-tablet/wintab_$file.txt" "$root/sim/data/sample_$file.txt" && echo same || echo different)
        check "virtual-tablet/wintab_$file.txt is sim/data/sample_$file.txt" "$same" "same"
    done
    check "LICENSE" "$(head -3 "$unpacked/LICENSE" 2>&1 | tr '\n' '|')" "MIT License||Copyright (c) 2026 kumo_wintab developers|"
fi
# The tester from the zip as a user starts it: beside the plug-in, with the virtual tablet's three files, under
# 32-bit Wine where this machine runs 32-bit code. It receives the recorded stroke and draws it.
if [ "$part" = files ]; then
    :
elif source "$root/tools/machine.sh" && runs_32_bit_code; then
    cp "$unpacked"/virtual-tablet/* "$unpacked/"
    KUMO_WINE_ARCH=win32 "$root/tools/wine-run.sh" "$unpacked/kumo_wintab_tester.exe" --lang en \
        --save-calls "Z:$unpacked/calls.txt" --save-picture "Z:$unpacked/canvas.bmp" --save-report "Z:$unpacked/report.txt" \
        --exit-when-idle 1500 --exit-after-ms 30000 >/dev/null 2>&1
    check "kumo_wintab_tester.exe from the zip answers" "$(sed -n 3p "$unpacked/report.txt" 2>&1 | tr -d '\r')" "WT初期化: OK    WT有効: OK"
    check "kumo_wintab_tester.exe from the zip receives the stroke" "$(wc -l <"$unpacked/calls.txt" 2>&1) $(head -1 "$unpacked/calls.txt" 2>&1)" '300 ペン受信(0,0,22400,14000,0.00000,0.00000,"",1800,800,0.0,"","","")'
    # The report of WT情報取得 comes last, after the window's lines (the messages may take several), from its
    # first line on; the guides show it with "\n" line ends.
    shown_report=$(python3 -c 'import sys; text = open(sys.argv[1], "rb").read().decode("utf-8"); at = text.find("\r\nwintabのDLL:"); sys.stdout.write(text[at + 2:].replace("\r\n", "\n").rstrip("\n") + "\n" if at >= 0 else "(no report)\n")' "$unpacked/report.txt" 2>&1; echo .)
    for guide in docs/guide.ja.md docs/guide.en.md; do
        check "$guide: its sample report is what the zip's virtual tablet reports" \
            "$(python3 "$root/tests/guide/check_guides.py" --sample-report "$unpacked/$guide" 2>&1; echo .)" "$shown_report"
    done
    check "kumo_wintab_tester.exe from the zip draws it" "$(python3 -c 'import sys; data = open(sys.argv[1], "rb").read(); print(data[:2].decode(), sum(1 for i in range(54, len(data), 4) if data[i:i + 3] == bytes((0xD0, 0x5F, 0x1F))) > 1000)' "$unpacked/canvas.bmp" 2>&1)" "BM True"
elif [ "$part" = tester ]; then
    echo "release checks: not run: kumo_wintab_tester.exe from the zip: $why_not_32_bit"
    exit 77
else
    echo "not run: kumo_wintab_tester.exe from the zip: $why_not_32_bit"
fi
checks_summary "release checks"
