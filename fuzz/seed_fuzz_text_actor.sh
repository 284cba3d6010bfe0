#!/usr/bin/env bash
# Seeds the text actors' corpus: an all-zero world (own string, natural size) and one of each
# text kind with a short text.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_text_actor.sh CORPUS}
head -c 160 /dev/zero >"$corpus/zero.bin"
python3 - "$corpus" <<'PY'
import sys
for kind in range(1, 7):
    cases = bytes([0, 2, 4, 6, 8, 0])
    tables = b"".join(bytes([0, 3, 0]) + b"ABC" + bytes([1, 3, 0]) + b"DEF" for _ in range(8))
    actor = bytes([3, 1]) + bytes(8) + bytes([1, 5, 0]) + b"HELLO" + bytes([kind]) + bytes(4) + bytes(4) + bytes([1])
    open("%s/kind%d.bin" % (sys.argv[1], kind), "wb").write(cases + tables + actor + bytes(64))
PY
