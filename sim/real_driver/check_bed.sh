#!/usr/bin/env bash
# Checks the real-driver bed's X side end to end: starts the X server, replays a stroke, compares what the X
# server reports for the stylus (XInput 1 events, as `xinput test` shows them and as Wine reads them) with the
# rules in README.md, nudges the pointer, stops the server.
#
#   check_bed.sh BIN_DIR [STROKE_FILE [TIME_SCALE]]   default sim/data/sample_stroke.txt, time scale 1
#
# Exit codes: 0 as expected; 1 a difference (shown as a diff); 77 the bed cannot run here.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=${1:?usage: check_bed.sh BIN_DIR [STROKE_FILE [TIME_SCALE]]}
stroke=${2:-$here/../data/sample_stroke.txt}
scale=${3:-1}
command -v xinput >/dev/null || { echo "check_bed.sh: the real-driver bed cannot run: xinput is not installed (package xinput)" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kumo-check-bed.XXXXXX")
watcher=
server_env=$("$here/x_server.sh" start "$bin") || { code=$?; rm -rf "$work"; exit "$code"; }
eval "$server_env"
export DISPLAY=$KUMO_X_DISPLAY KUMO_TABLET_SOCKET
finish() {
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  "$here/x_server.sh" stop "$KUMO_X_PID" "$KUMO_X_STATE"
  rm -rf "$work"
}
trap finish EXIT

xinput list --name-only >"$work/devices.txt"
for name in "Kumo Tablet stylus" "Kumo Tablet eraser"; do
  grep -qx "$name" "$work/devices.txt" || { echo "check_bed.sh: the X server has no input device '$name'" >&2; exit 1; }
done

"$bin/tablet_feeder" --print-device-values "$stroke" >"$work/device_values.txt" || exit 1
if grep -q ' eraser$' "$work/device_values.txt"; then
  echo "check_bed.sh: this check models pen strokes only (the stroke uses the eraser)" >&2
  exit 1
fi

# The model (README.md, "What the X server reports"): in motion and button events x and y make a round trip
# through screen coordinates (1024 x 768) in double precision and are truncated (proximity events carry them
# as sent); pressure is floor(p * 65536 / 2047); button 1 goes down at a rescaled pressure of 851 or more and
# up at 327 or less; BTN_STYLUS and BTN_STYLUS2 are buttons 2 and 3.
awk '
  function values(x, y, p, tx, ty) { return sprintf("a[0]=%d a[1]=%d a[2]=%d a[3]=%d a[4]=%d ", x, y, p, tx, ty) }
  BEGIN { down[1] = down[2] = down[3] = 0 }
  /^#/ { next }
  {
    x = int(($1 * 1024 / 44705) * 44705 / 1024); y = int(($2 * 768 / 27941) * 27941 / 768)
    p = int($3 * 65536 / 2047)
    v = values(x, y, p, $4, $5)
    if (n++ == 0) print "proximity in  " values($1, $2, p, $4, $5)
    b[1] = p >= 851 ? 1 : p <= 327 ? 0 : down[1]
    b[2] = int($6 / 2) % 2; b[3] = int($6 / 4) % 2
    raw = $1 " " $2 " " $3 " " $4 " " $5
    changed = raw != last_raw
    for (i = 1; i <= 3; ++i) if (b[i] != down[i]) changed = 1
    # A frame that changes no valuator and no button (only the distance, or nothing) gives no event.
    if (changed) print "motion " v
    for (i = 1; i <= 3; ++i)
      if (b[i] != down[i]) { print (b[i] ? "button press   " : "button release ") i " " v; down[i] = b[i] }
    last_raw = raw; last_x = $1; last_y = $2
  }
  END {
    v = values(last_x, last_y, 0, 0, 0)
    for (i = 1; i <= 3; ++i) if (down[i]) print "button release " i " " values(last_x, last_y, 0, 0, 0)
    print "proximity out " v
  }' "$work/device_values.txt" >"$work/expected.txt"

xinput test -proximity "Kumo Tablet stylus" >"$work/seen.txt" 2>&1 &
watcher=$!
sleep 0.3
began=$(date +%s%3N)
"$bin/tablet_feeder" --time-scale "$scale" "$stroke" || exit 1
fed=$(($(date +%s%3N) - began))
sleep 0.3
"$bin/tablet_feeder" --nudge || exit 1
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
watcher=

if diff -u "$work/expected.txt" "$work/seen.txt" >"$work/diff.txt"; then
  echo "check_bed.sh: $(grep -c '^motion' "$work/seen.txt") motion events as expected (stroke fed in $fed ms)"
  exit 0
fi
head -40 "$work/diff.txt"
echo "check_bed.sh: the X server reported other values than the model" >&2
exit 1
