#!/usr/bin/env bash
# Installs everything the build and the tests need. Does nothing when all is there.
set -euo pipefail

# The build, the suites under Wine, the native checks, the picture of the demo.
packages=(wine wine64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 cmake ninja-build googletest clang libclang-rt-14-dev
    libbenchmark-dev python3 binutils-mingw-w64-i686 librsvg2-bin)
# The real-driver bed: Xorg with the dummy video driver and the Wacom X driver, Wine's X11 driver with libXi
# (Wine reports no tablet without it) for each architecture, XTEST for placing the pointer, Xinerama for Wine to
# see the two monitors of the two-monitor layouts.
packages+=(xserver-xorg-core xserver-xorg-video-dummy xserver-xorg-input-wacom x11-utils xinput libxi6 libxtst6
    libxinerama1 gcc)
# The tablet tester's window on that X server: xwd for the screenshot, a Japanese font for its texts.
packages+=(x11-apps fonts-ipafont-gothic)
# 32-bit Wine, for the shipped i686 DLL where the machine runs 32-bit code.
packages+=(wine32:i386 libxi6:i386 libxinerama1:i386)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
