#!/usr/bin/env bash
# Seeds the player's corpus with a quiet input (every state standing, nothing pressed) and one
# that walks right and jumps.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_player.sh CORPUS}
python3 - "$corpus" <<'PY'
import sys
def build(pad):
    b = bytearray([9]) + (0).to_bytes(4, "little")
    for s in range(90):
        b += bytes([0]) + (0).to_bytes(4, "little") + bytes([1])
    b += bytes(20) + bytes(13) + bytes([3, 2, 1, 0] + [0] * 10)
    b += (100 << 16).to_bytes(4, "little") + (200 << 16).to_bytes(4, "little")
    b += bytes([0, 0, 41, 3, 2]) + bytes(4)
    for f in range(64):
        b += bytes(pad(f)) + bytes([64]) + bytes([1] * 8)
    return bytes(b)
open(sys.argv[1] + "/quiet.bin", "wb").write(build(lambda f: [0] * 33))
open(sys.argv[1] + "/walk.bin", "wb").write(build(lambda f: [0, 1] + [0] * 18 + [1 if f % 9 == 0 else 0] + [0] * 12))
PY
