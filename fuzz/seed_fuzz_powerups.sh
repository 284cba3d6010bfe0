#!/usr/bin/env bash
# Seeds the power-up corpus with inputs long enough to reach the player and its words.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_powerups.sh CORPUS}
python3 - "$corpus" <<'PY'
import random, sys
for n in range(4):
    r = random.Random(n)
    open(f"{sys.argv[1]}/world{n}.bin", "wb").write(bytes(r.randrange(256) for _ in range(3600)))
PY
