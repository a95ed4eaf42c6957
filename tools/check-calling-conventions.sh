#!/usr/bin/env bash
# Checks the 32-bit calling conventions of a built, unstripped i686 plug-in DLL: every export and every command
# handler is stdcall (its decorated name says how many argument bytes it takes) and pops exactly those bytes
# (every return instruction in its code is "ret N" with that N, or a plain "ret" for none). A caller that
# cleans up after a cdecl callee, or a callee that pops what it was not given, corrupts the host's stack.
# Prints one line per function and "calling convention checks: N passed, N failed".
set -uo pipefail
dll=${1:?usage: check-calling-conventions.sh path/to/unstripped/kumo_wintab.dll}
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/pe_facts.sh"
symbols=$(i686-w64-mingw32-nm --numeric-sort "$dll")
# A here-string, not a pipe: grep -q stops reading at its first match, and the writer of a pipe longer than the
# pipe's buffer would then die of SIGPIPE and fail the test under pipefail.
if ! grep -q ' T _PluginInit@4$' <<<"$symbols"; then
    check "symbols in $dll" "none (a stripped DLL?)" "the decorated names of an unstripped build"
    checks_summary "calling convention checks"
    exit
fi
# name as the code calls it | the decorated symbol's pattern | argument bytes
functions=(
    "DllMain|_DllMain@12|12" "PluginVersion|_PluginVersion@0|0" "PluginRequire|_PluginRequire@0|0"
    "PluginInfo|_PluginInfo@8|8" "PluginInit|_PluginInit@4|4" "ImportKumoFunction|_ImportKumoFunction@0|0"
    "PluginFin|_PluginFin@0|0"
    "cmd_wt_init|__Z11cmd_wt_initPv@4|4" "cmd_wt_dispose|__Z14cmd_wt_disposePv@4|4"
    "cmd_wt_enable|__Z13cmd_wt_enablePv@4|4" "cmd_wt_disable|__Z14cmd_wt_disablePv@4|4"
    "cmd_wt_set_event|__Z16cmd_wt_set_eventPv@4|4" "cmd_wt_info|__Z11cmd_wt_infoPv@4|4"
)
# The return instructions of the function at address START ("ret", "ret $0x4", ...). A function that ends in a
# tail jump to another one returns through that one's returns, which are taken instead.
returns_of() {
    local start=$1 depth=${2:-0} end code
    # Its code runs up to the next symbol at a higher address (compared as text: the addresses are hex).
    end=$(echo "$symbols" | awk -v a="$start" '($1 "") > (a "") && $2 ~ /^[Tt]$/ {print $1; exit}')
    code=$($objdump -d --no-show-raw-insn --start-address=0x$start --stop-address=0x$end "$dll" |
        grep -v '[[:space:]]nop$')
    local found
    found=$(echo "$code" | sed -n 's/^ *[0-9a-f]*:[[:space:]]*\(ret[a-z]*\)[[:space:]]*\(\$0x[0-9a-f]*\)\{0,1\}.*/\1 \2/p' |
        sed 's/ *$//' | sort -u | tr '\n' ',')
    if [ -z "$found" ] && [ "$depth" -lt 2 ]; then
        local target
        target=$(echo "$code" | tail -1 | sed -n 's/.*jmp[[:space:]]*\([0-9a-f]*\) <[^+>]*>$/\1/p')
        [ -n "$target" ] && found=$(returns_of "$target" $((depth + 1)))
    fi
    echo "$found"
}

for entry in "${functions[@]}"; do
    IFS='|' read -r name symbol bytes <<<"$entry"
    start=$(echo "$symbols" | awk -v s="$symbol" '$3 == s {print $1; exit}')
    if [ -z "$start" ]; then
        check "$name is stdcall with $bytes argument bytes" "no symbol $symbol" "$symbol"
        continue
    fi
    if [ "$bytes" = 0 ]; then expected="ret,"; else expected="ret \$0x$(printf '%x' "$bytes"),"; fi
    check "$name pops $bytes bytes" "$(returns_of "$start")" "$expected"
done
checks_summary "calling convention checks"
