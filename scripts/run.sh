#!/usr/bin/env bash
# Installs what is missing, builds tov and runs it with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF -DTOV_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target tov
exec "$root/build/release/tov" "$@"
