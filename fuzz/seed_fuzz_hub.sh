#!/usr/bin/env bash
# Seeds the corpus with a few full-length inputs of repeatable pseudo-random bytes, so that
# every progress byte, map actor, pending word and frame starts out fuzzed rather than zero.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_hub.sh CORPUS}
[ -f "$corpus/seed0" ] && exit 0
python3 - "$corpus" <<'PY'
import random, sys
for i in range(6):
    rng = random.Random(i)
    open("%s/seed%d" % (sys.argv[1], i), "wb").write(bytes(rng.randrange(256) for _ in range(1400)))
PY
