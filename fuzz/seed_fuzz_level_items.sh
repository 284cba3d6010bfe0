#!/usr/bin/env bash
# Seeds the item readers' corpus with the builder's maps (first byte 1) and sprite sets (0).
set -euo pipefail
corpus=${1:?usage: seed_fuzz_level_items.sh CORPUS}
[ -f "$corpus/map_small" ] && exit 0
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$here/../tests/flow/make_level.py" "$tmp"
python3 - "$tmp" "$corpus" <<'PY'
import struct, sys
tmp, out = sys.argv[1], sys.argv[2]
def member(name, n):
    b = open(f"{tmp}/{name}", "rb").read()
    size, offset = struct.unpack_from("<II", b, 8 + 16 * n)
    return b[offset:offset + size]
for tag, name, n, kind in (("map_small", "small_1x1.bundle", 4, 1), ("map_large", "large_2x2.bundle", 4, 1),
                           ("set", "small_1x1.bundle", 5, 0), ("set_nobox", "sets.bundle", 1, 0)):
    open(f"{out}/{tag}", "wb").write(bytes([kind]) + member(name, n))
PY
