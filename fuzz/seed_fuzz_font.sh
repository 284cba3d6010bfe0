#!/usr/bin/env bash
# Seeds the font corpus with files as the tests' builder makes them: a whole font of 64x120,
# one cut short of its picture, and one claiming a picture larger than the fixed place.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_font.sh CORPUS}
[ -f "$corpus/font" ] && exit 0
python3 - "$corpus" <<'PY'
import struct, sys
d = sys.argv[1]
def font(w, h):
    f = struct.pack('<Hh', 0, -1)
    f += b''.join(struct.pack('<H', i * 0x0842) for i in range(16))
    for i in range(96):
        f += struct.pack('<hhhh', 8 * (i % 8), 10 * (i // 8), 3 + i % 5, 8)
    f += struct.pack('<hh', w, h)
    return f + bytes(((i * 7 + 3) % 15 + 1) * 0x11 & 0xEF for i in range(max(w, 0) // 2 * max(h, 0)))
open(d + '/font', 'wb').write(b'\x00' + font(64, 120) + b'Hello, World 123\x01\x80')
open(d + '/short', 'wb').write(b'\x00' + font(64, 120)[:-10])
open(d + '/large', 'wb').write(b'\x01' + font(66, 130))
PY
