#!/usr/bin/env bash
# Builds the real-driver bed's X side: build.sh OUT_DIR -> OUT_DIR/evdev_tablet.so, OUT_DIR/tablet_feeder.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 OUT_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$1
mkdir -p "$out"
# gcc by default ($CC chooses another; clang when gcc is missing).
cc=${CC:-}
if [ -z "$cc" ]; then
  if command -v gcc >/dev/null; then cc=gcc; elif command -v clang >/dev/null; then cc=clang; else
    echo "build.sh: no C compiler (gcc or clang) found" >&2
    exit 77
  fi
fi
flags=(-std=c11 -O2 -Wall -Wextra -Werror)
"$cc" "${flags[@]}" -fPIC -shared -fvisibility=hidden -o "$out/evdev_tablet.so" "$here/evdev_tablet.c" -ldl -lpthread
"$cc" "${flags[@]}" -o "$out/tablet_feeder" "$here/tablet_feeder.c" -ldl -lm
