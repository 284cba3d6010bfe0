#!/usr/bin/env bash
# Seeds the run-length corpus: a stream of fills and literals (mode 0, 64 bytes out), and an
# unpacked and a packed one-rectangle 4-bit picture of 8x8 texels (mode 1).
set -euo pipefail
corpus=${1:?usage: seed_fuzz_rle.sh CORPUS}
[ -f "$corpus/stream" ] && exit 0
python3 - "$corpus" <<'PY'
import struct, sys
d = sys.argv[1]
words = [7] * 10 + list(range(6))
stream = struct.pack('<I', 8) + bytes([0x8A, 6, 0, 0]) + struct.pack('<I', 7) + b''.join(struct.pack('<I', w) for w in range(6))
open(d + '/stream', 'wb').write(b'\x00\x40\x00' + stream)
rect = struct.pack('<hBBhh', 36, 8, 8, 0, 0) + bytes(8)
head = struct.pack('<iiiiBBh', 8 << 16, 8 << 16, 0, 0, 0, 0, -1)
open(d + '/picture', 'wb').write(b'\x01\x00\x00' + head + rect + bytes(range(32)))
packed = struct.pack('<iiiiBBh', 8 << 16, 8 << 16, 0, 0, 4, 0, -1)
body = struct.pack('<I', 8) + bytes([0x88, 0, 0, 0]) + struct.pack('<I', 0x11223344)
open(d + '/packed', 'wb').write(b'\x01\x01\x00' + packed + rect + body)
PY
