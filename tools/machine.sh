# Sourced by the scripts that run Windows programs: what this machine can run, found out rather than assumed.
# runs_32_bit_code: 0 when 32-bit Wine's own loader, a 32-bit Linux program, answers its version; else 1 with
# `why_not_32_bit` saying why (not installed, or the kernel runs no 32-bit code and what it answered).
runs_32_bit_code() {
    if [ ! -x /usr/lib/wine/wine ]; then
        why_not_32_bit="32-bit Wine is not installed (/usr/lib/wine/wine)"
        return 1
    fi
    local answer
    if answer=$(/usr/lib/wine/wine --version 2>&1); then
        why_not_32_bit=
        return 0
    fi
    why_not_32_bit="this machine runs no 32-bit code (/usr/lib/wine/wine --version: ${answer:-no answer})"
    return 1
}
