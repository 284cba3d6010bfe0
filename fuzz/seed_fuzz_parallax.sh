#!/usr/bin/env bash
# Seeds the parallax corpus: a member of one layer with two strips of three elements, linked
# through the cache and scrolled at moving origins.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_parallax.sh CORPUS}
[ -f "$corpus/layer" ] && exit 0
python3 - "$corpus/layer" <<'PY'
import struct, sys
data = bytearray(0x1000)
def w(at, *words):
    struct.pack_into("<%dI" % len(words), data, at, *words)
w(0, 0x400, 3)                                # root reference, member 3
for k in range(8):                            # origins and direct scrolls
    w(8 + 20 * k, (k * 7) << 16, (k * 3) << 16, 0xDD000500, (k * 11) << 16, (k * 5) << 16)
w(0x400, 0x500, 0)                            # table: one layer
w(0x500, 0, 512 << 16, 0, 0, 0, 0, 0x600, 0x700, 0)
for s, at in enumerate((0x600, 0x700)):
    w(at, 0, 0, (100 + 200 * s) << 16, (164 + 300 * s) << 16, 0x10000, 0x8000, 0, 0, 0, 0, 0, 2,
      0x800 + 0x80 * s, 0x830 + 0x80 * s, 0x860 + 0x80 * s, 0)
    for e in range(3):
        w(0x800 + 0x80 * s + 0x30 * e, 0, 0, 0, 0, 0, 0, 100 << 16, 0x8000, 0)
open(sys.argv[1], "wb").write(bytes(data))
PY
