#!/usr/bin/env bash
# Seeds the deck file's corpus with an empty store and one holding a password (fixture table).
set -euo pipefail
corpus=${1:?usage: seed_fuzz_deck_file.sh CORPUS}
python3 - "$corpus" <<'PY'
import sys, zlib
alphabet = b"BCDFGHKLPRSTVXYZ"
table = [0x5A, 0xC3, 0x96]
def spell(b):
    p = bytearray(8)
    for j in range(3):
        x = b[j] ^ table[j]
        p[2 + 2 * j] = alphabet[x & 15]
        p[3 + 2 * j] = alphabet[x >> 4]
    s = sum(p[2:8])
    p[0] = alphabet[s % 16]
    p[1] = alphabet[(s // 16) % 16]
    return bytes(p) + b"\0"
def deck(slots):
    body = b"TOVDECK1" + b"".join(slots)
    return body + zlib.crc32(body).to_bytes(4, "little")
empty = b"\0" * 9
open(sys.argv[1] + "/empty.sav", "wb").write(deck([empty] * 3))
open(sys.argv[1] + "/one.sav", "wb").write(deck([spell([2 << 5 | 7, 3 << 4 | 5, 9 << 3 | 2]), empty, empty]))
PY
