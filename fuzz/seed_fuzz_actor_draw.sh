#!/usr/bin/env bash
# Seeds the actor renderers' corpus: a sprite set of one frame of two pieces (a cached and a
# fixed picture), an actor turned, scaled and mirrored, and every variant called on it.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_actor_draw.sh CORPUS}
[ -f "$corpus/actor" ] && exit 0
python3 - "$corpus/actor" <<'PY'
import math, struct, sys
data = bytearray(0x2000)
def w(at, *words):
    struct.pack_into("<%dI" % len(words), data, at, *(v & 0xFFFFFFFF for v in words))
P = lambda off: 0xDD000000 | off
for i in range(65):
    w(4 * i, round(math.sin(i * 2 * math.pi / 256) * 65536))
w(260, 1, 0, 0)                                # fixed places on, view origin 0
ops = 264
for k in range(7):
    w(ops + 8 * k, k | (2 << 16), P(0x1000))
w(0x1000 + 12, P(0x1300))                      # actor: sprite set
w(0x1000 + 80, 0, 0)                           # anim 0, frame 0
w(0x1000 + 108, 0x80000000)
w(0x1000 + 120, 100 << 16, 80 << 16)
w(0x1000 + 196, 0x200000, 0x18000, 0x10000)    # angle, scales
w(0x1300, P(0x1320))
w(0x1320, P(0x1340), 0)
w(0x1340, P(0x1360))
w(0x1360, 0, 0, 0, 0, 0, 0, P(0x1380))         # frame: pieces at +24
w(0x1380, P(0x13A0), P(0x13C0), 0)
w(0x13A0, 0x00050003, 0, P(0x1400), P(0x1504), 0x8000)
w(0x13C0, 0xFFF00002, 0x40000000, P(0x1480), P(0x1504), 0)
w(0x1400, 16 << 16, 8 << 16, 2 << 16, 1 << 16, 0xFFFF0000)
struct.pack_into("<hBBhh", data, 0x1400 + 20, 40, 16, 8, 0, 0)
w(0x1480, 24 << 16, 8 << 16, 0, 0, 0x00000040)
struct.pack_into("<hBBhhhBBhh", data, 0x1480 + 20, 40, 12, 8, 0, 0, 40, 12, 8, 12, 0)
w(0x1500, 0xFFFF0000)
open(sys.argv[1], "wb").write(bytes(data))
PY
