#!/usr/bin/env bash
# Seeds the beam target's corpus: a player at (100, 100) px whose frame box and two hit
# rectangles the beam crosses, once plain and once mirrored, and one with an unended list.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_beam.sh CORPUS}
[ -f "$corpus/beam" ] && exit 0
python3 - "$corpus" <<'PY'
import struct, sys
px = lambda v: (v << 16) & 0xFFFFFFFF
def seed(flips, ended):
    data = bytearray(0x400)
    struct.pack_into("<IIB", data, 0, 0x100, 0x200, 0)
    struct.pack_into("<IIBBB", data, 9, px(100), px(100), flips, 0, 1)
    struct.pack_into("<4I", data, 20, px(95), 0, px(95), px(576))
    struct.pack_into("<8I", data, 36, px(-5), px(5), px(-5), px(5), 0, 0, px(100), px(200))
    struct.pack_into("<4I", data, 0x100, px(-16), px(-16), px(16), px(16))
    struct.pack_into("<8I", data, 0x200, px(-10), px(-10), px(-2), px(10), px(2), px(2), px(10), px(10))
    if ended:
        struct.pack_into("<I", data, 0x220, 0x80000000)
    else:
        data[0x220:] = b"\x01" * (len(data) - 0x220)
    return bytes(data)
open(sys.argv[1] + "/beam", "wb").write(seed(0, True))
open(sys.argv[1] + "/beam_mirrored", "wb").write(seed(0xC0, True))
open(sys.argv[1] + "/beam_unended", "wb").write(seed(0, False))
PY
