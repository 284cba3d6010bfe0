#!/usr/bin/env bash
# Seeds the level start's corpus with the level bundles of the tests' builder.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_level_start.sh CORPUS}
[ -f "$corpus/small_1x1.bundle" ] && exit 0
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/../tests/flow/make_level.py" "$corpus"
rm -f "$corpus/player_set.item"
