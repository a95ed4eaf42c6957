#!/usr/bin/env bash
# Checks the shipped DLL's form: PE32 for i386, exactly the seven plain exports, only system imports, a version
# resource. Prints one line per check and "N passed, N failed" at the end; exits non-zero on a failure.
set -uo pipefail
dll=${1:?usage: check-dll.sh path/to/kumo_wintab.dll}
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/pe_facts.sh"
dump=$($objdump -p "$dll")
check "format" "$(pe_format "$dll")" "pei-i386"
check "PE32 optional header" "$(echo "$dump" | sed -n 's/^Magic[[:space:]]*//p' | awk '{print $1}')" "010b"
check "exports" "$(pe_exports "$dump")" \
    "DllMain ImportKumoFunction PluginFin PluginInfo PluginInit PluginRequire PluginVersion "
check "imports" "$(pe_imports "$dump")" "KERNEL32.DLL MSVCRT.DLL USER32.DLL "
resources=$($objdump -h "$dll" | grep -c '\.rsrc' || true)
check "version resource" "$resources" "1"
checks_summary "dll checks"
