#!/usr/bin/env bash
# Seeds the game's password decoder corpus with the title's buffer, a valid code of the fixture table and a near miss.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_password.sh CORPUS}
printf 'AAAAAAAA\0' >"$corpus/title.bin"
python3 - "$corpus" <<'PY'
import sys
alphabet = b"BCDFGHKLPRSTVXYZ"
table = [0x5A, 0xC3, 0x96]
b = [1 << 5 | 18, 8 << 4 | 15, 31 << 3 | 4]
p = bytearray(8)
for j in range(3):
    x = b[j] ^ table[j]
    p[2 + 2 * j] = alphabet[x & 15]
    p[3 + 2 * j] = alphabet[x >> 4]
s = sum(p[2:8])
p[0] = alphabet[s % 16]
p[1] = alphabet[(s // 16) % 16]
open(sys.argv[1] + "/valid.bin", "wb").write(bytes(p) + b"\0")
PY
