#!/usr/bin/env bash
# Installs what is missing, builds tov and runs it with the arguments given.
# TOV_SUPPORTED_SHA256, TOV_RELEASE_MANIFEST and TOV_ROUTINE_ADDRESSES, when set, are handed to the
# build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" run

config=(-DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF -DTOV_BENCH=OFF)
[ -n "${TOV_SUPPORTED_SHA256:-}" ] && config+=("-DTOV_SUPPORTED_SHA256=$TOV_SUPPORTED_SHA256")
[ -n "${TOV_RELEASE_MANIFEST:-}" ] && config+=("-DTOV_RELEASE_MANIFEST=$TOV_RELEASE_MANIFEST")
[ -n "${TOV_ROUTINE_ADDRESSES:-}" ] && config+=("-DTOV_ROUTINE_ADDRESSES=$TOV_ROUTINE_ADDRESSES")

cmake -S "$root" -B "$root/build/run" -G Ninja "${config[@]}" >/dev/null
cmake --build "$root/build/run" --target tov -j "${TOV_JOBS:-$(nproc)}"
exec "$root/build/run/tov" "$@"
