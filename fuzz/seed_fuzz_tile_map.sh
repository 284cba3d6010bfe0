#!/usr/bin/env bash
# Seeds the tile map's corpus: a 2 x 2 block map whose cells name a placed sprite tile and a
# mirrored front tile, drawn at a few origins and half-steps, and probed.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_tile_map.sh CORPUS}
[ -f "$corpus/map" ] && exit 0
python3 - "$corpus/map" <<'PY'
import struct, sys
data = bytearray(0x3200)
def w(at, *words):
    struct.pack_into("<%dI" % len(words), data, at, *words)
P = lambda off: 0xDD000000 | off
w(0, P(0x400), P(0x800), P(0x600), 1)
for i in range(64):
    w(16 + 4 * i, 0x10 | (i * 8 % 256) << 16)
ops = [(0, 0, 0), (0x00030000, 100 << 16, 300 << 16), (1, 0x7FFF0000, 40 << 16), (2, 300 << 16, 10 << 16),
       (0xFFFE0003, 256 << 16, 0)]
for k, (op, x, y) in enumerate(ops):
    w(16 + 256 + 12 * k, op, x, y)
w(0x400 + 12, 2, 2)                      # the map: 2 x 2 blocks
w(0x400 + 44, P(0x500), P(0x500), 0, P(0x500))
for c in range(64):
    struct.pack_into("<H", data, 0x500 + 8 + 2 * c, 1 + (c % 3))
w(0x600, P(0x640))                       # group 0
for n, (first, second) in enumerate([(0, 0), (1, 0x2001), (0x4001, 0), (0xC001, 0x2001)]):
    struct.pack_into("<HHHHHHHH", data, 0x640 + 16 * n, first, 0, 0, 0, second, 0, 0, 0)
w(0x800 + 12, P(0x3000), P(0x3104), 0x80)  # tile 1
w(0x3000, 32 << 16, 32 << 16, 0, 0, 0)     # picture: depth 0, placement 0
struct.pack_into("<hBBhh", data, 0x3000 + 20, 28, 32, 32, 0, 0)
w(0x3100, 0xFFFF0000)                      # a 16-colour palette, not resident
open(sys.argv[1], "wb").write(bytes(data))
PY
