#!/usr/bin/env bash
# Seeds the HUD bank's corpus with a bundle whose first member is a one-frame, one-piece hand
# (references are block 0 offsets with bit 0 set), and the same with a second piece.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_hud_bank.sh CORPUS}
python3 - "$corpus" <<'PY'
import struct, sys
def bank(pieces):
    m = [0] * 64
    ref = lambda o: o | 1
    m[0] = ref(32)            # set: animation list
    m[8] = ref(48)            # list: the animation
    m[12] = ref(64)           # animation: the frame
    m[16 + 6] = ref(112)      # frame +24: piece list
    for i in range(pieces):
        m[28 + i] = ref(128)  # piece list, then 0
    m[32 + 2] = ref(160)      # piece +8: picture
    m[32 + 3] = ref(200)      # piece +12: palette
    m[40] = 4 | 3 << 16       # picture 4 x 3
    member = struct.pack("<64I", *m)
    head = struct.pack("<8I", 1, 0, 0, 0, 0, 0, len(member), 32)
    return head + member
open(sys.argv[1] + "/hand.lev", "wb").write(bank(1))
open(sys.argv[1] + "/two_pieces.lev", "wb").write(bank(2))
PY
