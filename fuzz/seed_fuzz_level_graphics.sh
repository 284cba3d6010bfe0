#!/usr/bin/env bash
# Seeds the graphics loaders' corpus: a tile member (groups of pixel blocks, one empty) and an
# object member (lists grouped by 0 words), each with pictures to relocate.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_level_graphics.sh CORPUS}
[ -f "$corpus/tiles" ] && exit 0
python3 - "$corpus" <<'PY'
import struct, sys
def member(which, table):
    data = bytearray(0x2000)
    def w(at, *words):
        struct.pack_into("<%dI" % len(words), data, at, *words)
    w(0, 0x400, which)
    for k in range(8):                       # pictures to relocate
        w(8 + 4 * k, 0xDD000000 | (0x1000 + 0x40 * (k % 4)))
    for at, words in table:
        w(at, *words)
    for b, (width, height) in enumerate([(8, 4), (0, 4), (16, 2), (4, 4)]):
        struct.pack_into("<HH", data, 0x800 + 0x100 * b, width, height)
    for k in range(4):                       # pictures: unplaced, fixed for objects, 1-3 rectangles
        at = 0x1000 + 0x40 * k
        w(at, 8 << 16, 8 << 16, 0, 0)
        struct.pack_into("<BBh", data, at + 16, (k % 3) | 0x40, 0, -1)
        for r in range(1 + k % 3):
            struct.pack_into("<hBBhh", data, at + 20 + 8 * r, 40, 8, 8, 8 * r, 0)
    return bytes(data)
tiles = member(1, [(0x400, [0x500, 0x540, 0]), (0x500, [0x800, 0x900, 0]), (0x540, [0xA00, 0xB00, 0])])
objects = member(0, [(0x400, [0x500, 0, 0x540, 0, 0x9999]), (0x500, [0x800, 0x900, 0]), (0x540, [0xA00, 0])])
open(sys.argv[1] + "/tiles", "wb").write(tiles)
open(sys.argv[1] + "/objects", "wb").write(objects)
PY
