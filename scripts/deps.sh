#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: deps.sh run|test
set -euo pipefail

run_pkgs=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-liberation
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libgl-dev libgl1-mesa-dri)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev libssl-dev python3
  gcc-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-tools
  clang libclang-rt-14-dev mscompress ffmpeg python3-fonttools imagemagick
  sox libgsf-bin python3-olefile xvfb xauth xdotool x11-utils mesa-utils glslang-tools)

want=("${run_pkgs[@]}")
if [ "${1:-run}" = test ]; then want+=("${test_pkgs[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
