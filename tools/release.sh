#!/usr/bin/env bash
# Builds the shipped i686 tree (preset product), installs it stripped into a staging folder and packs
# build/release/kumo_wintab-<version>.zip. The install rules make the layout:
#   kumo_wintab.dll                  the plug-in
#   kumo_wintab_tester.exe           the tablet tester, started beside the plug-in
#   virtual-tablet/wintab32.dll      the simulated driver built for users (i686), its profile and stroke beside it
#   virtual-tablet/wintab_profile.txt, virtual-tablet/wintab_stroke.txt
#   docs/guide.ja.md, docs/guide.en.md, docs/tester_real_driver.png, docs/tester_real_driver.ja.png, README.txt,
#   LICENSE
# The version is project()'s in CMakeLists.txt. Prints the zip's path. tools/check-release.sh checks it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tools/setup.sh >&2
tools/build.sh product kumo_wintab kumo_wintab_tester wintab_sim_user >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/product/CMakeCache.txt)
[ -n "$version" ] || { echo "release: no project version in build/product/CMakeCache.txt" >&2; exit 1; }
staging=build/product/release/staging
rm -rf "$staging"
# One fixed date, 2026-01-01: strip stamps the DLLs' headers with it, and the zip's entries carry it. The same
# sources give the same zip.
export SOURCE_DATE_EPOCH=1767225600
cmake --install build/product --strip --prefix "$staging" >/dev/null
mkdir -p build/release
zip=build/release/kumo_wintab-$version.zip
rm -f "$zip"
python3 - "$zip" "$staging" <<'PY'
import os, sys, time, zipfile
zip_path, staging = sys.argv[1], sys.argv[2]
date = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
names = sorted(os.path.relpath(os.path.join(folder, file), staging).replace(os.sep, "/")
               for folder, _, files in os.walk(staging) for file in files)
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in names:
        info = zipfile.ZipInfo(name, date_time=date)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(os.path.join(staging, name), "rb") as f:
            archive.writestr(info, f.read())
PY
echo "$zip"
