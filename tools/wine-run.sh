#!/usr/bin/env bash
# Runs a Windows program of the test build under Wine: CTest's CMAKE_CROSSCOMPILING_EMULATOR.
# A project-local prefix with the null graphics driver (no X server), no Wine debug output, a wineserver that
# outlives single runs, and the stand-in DLLs loaded from disk rather than Wine's built-in ones.
#   KUMO_DLL_OVERRIDES  extra WINEDLLOVERRIDES entries for one test (e.g. "comctl32=n")
#   KUMO_WINE_ARCH      win64 (default: x86_64 programs, 64-bit Wine) or win32 (i686 programs, 32-bit Wine)
#   KUMO_WINE_PREFIX    the prefix (default: build/wineprefix, or build/wineprefix32 for win32)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEDEBUG=-all
export LANG=C.UTF-8
export WINEARCH=${KUMO_WINE_ARCH:-win64}
case $WINEARCH in
win64) default_prefix=$here/../build/wineprefix wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64 ;;
win32) default_prefix=$here/../build/wineprefix32 wine=/usr/lib/wine/wine wineserver=/usr/lib/wine/wineserver32 ;;
*) echo "wine-run.sh: KUMO_WINE_ARCH must be win64 or win32, not $WINEARCH" >&2; exit 2 ;;
esac
export WINEPREFIX=${KUMO_WINE_PREFIX:-$default_prefix}
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

source "$here/wine-prefix.sh"
make_wine_prefix "$wine" "$wineserver" null

# A server that stays a minute after its last client. When none runs for this prefix, start it and Wine's own
# helper processes (services, explorer) here, with their output going nowhere: started by a test instead, they
# would inherit the test's output and hold CTest's pipe open until they end. The lock is held on descriptor 8,
# which every process started under it closes (a wineserver that kept it would hold the lock for its life).
server_key=$(printf '%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
server_running() { compgen -G "/tmp/wine-*/server-$server_key/socket" >/dev/null; }
(
    flock 8
    if ! server_running; then
        "$wineserver" -p60 </dev/null >/dev/null 2>&1 8>&- || true
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" cmd /c exit </dev/null >/dev/null 2>&1 8>&- || true
    fi
) 8>"$WINEPREFIX.server.lock"

export WINEDLLOVERRIDES="mscoree,mshtml=;wintab32=n${KUMO_DLL_OVERRIDES:+;$KUMO_DLL_OVERRIDES}"
exec "$wine" "$@"
