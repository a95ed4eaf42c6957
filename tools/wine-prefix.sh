# Sourced by tools/wine-run.sh and the real-driver bed: makes the Wine prefix $WINEPREFIX (for $WINEARCH) once.
# Parallel first starts would race, so the first caller makes it under a lock ($WINEPREFIX.lock) and the others
# wait for it. The lock is held on descriptor 9; every process started under it closes it, since a wineserver
# that kept it open would hold the lock for its whole life.
#   make_wine_prefix WINE WINESERVER [null]   null: Wine's null graphics driver (no X server); else Wine's
#                                             X11 driver, on the X server of $DISPLAY
# Returns non-zero when Wine could not make the prefix.
make_wine_prefix() {
    local wine=$1 wineserver=$2 graphics=${3:-}
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [ -f "$WINEPREFIX/.kumo-ready" ] && exit 0
        rm -rf "$WINEPREFIX"
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
        if [ "$graphics" = null ]; then
            WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
                </dev/null >/dev/null 2>&1 9>&- || exit 1
        fi
        "$wineserver" -w 9>&-
        [ -f "$WINEPREFIX/system.reg" ] || exit 1
        touch "$WINEPREFIX/.kumo-ready"
    ) 9>"$WINEPREFIX.lock"
}
