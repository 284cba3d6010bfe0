#!/usr/bin/env bash
# Seeds the corpus of the player over damaged cells with the player's own seeds behind a map
# whose lower half is solid floor (attribute 1, a blocking entry) and whose upper half is empty.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_player_cells.sh CORPUS}
here=$(cd "$(dirname "$0")" && pwd)
player=$(mktemp -d)
trap 'rm -rf "$player"' EXIT
bash "$here/seed_fuzz_player.sh" "$player"
python3 - "$corpus" "$player" <<'PY'
import os, sys
corpus, player = sys.argv[1], sys.argv[2]
m = bytearray()
for block in range(4):
    m += bytes([1])
    m += bytes(1 if block >= 2 and cell >= 32 else 0 for cell in range(64))
for record in range(32):
    m += bytes([1, 1]) if record == 1 else bytes([0, 0])
for shape in range(1, 4):
    m += bytes([32] * 32)
for entry in range(16):
    flags = 0xC0000000 if entry == 1 else 0
    m += flags.to_bytes(4, "little") + (bytes([0, 1, 2, 3]) if entry == 1 else bytes([255] * 4))
m += bytes(4)
for name in sorted(os.listdir(player)):
    with open(os.path.join(player, name), "rb") as f:
        body = f.read()
    open(os.path.join(corpus, name), "wb").write(bytes(m) + body)
PY
