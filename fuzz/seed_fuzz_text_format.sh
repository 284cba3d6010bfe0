#!/usr/bin/env bash
# Seeds the formatter corpus: the conversions and flags with their slots, a string slot that
# points into the input, and a format that ends inside a conversion.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_text_format.sh CORPUS}
[ -f "$corpus/numbers" ] && exit 0
python3 - "$corpus" <<'PY'
import struct, sys
d = sys.argv[1]
def seed(name, slots, fmt):
    open(d + '/' + name, 'wb').write(bytes([len(slots)]) + b''.join(struct.pack('<I', s) for s in slots) + fmt)
seed('numbers', [42, 0xFFFFFFFB, 255, 7], b'%5d|%04d|%x|%-05d|%X\0')
seed('string', [0xDD000000 + 9, ord('c')], b'[%-8s][%c]%%\0HELLO\0')
seed('prefixes', [1, 2, 3], b'%ld %hd %Ns %.2d\0')
seed('unterminated', [5], b'ab%-0')
PY
