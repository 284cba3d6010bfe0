#!/usr/bin/env bash
# Seeds the bundle reader's corpus with a small well-formed bundle of three members.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_bundle.sh CORPUS}
[ -f "$corpus/three.bundle" ] && exit 0
python3 - "$corpus/three.bundle" <<'PY'
import struct, sys
members = [b"alpha" * 7, b"", b"\x00\xff" * 300]
n = len(members)
head = struct.pack("<I", n) + b"\0" * 12
records, data = b"", b""
offset = 4 + (n + 1) * 16
for m in members:
    records += b"\0" * 8 + struct.pack("<II", len(m), offset + len(data))
    data += m
# The directory read ends 4 bytes after the last record: the data starts there.
open(sys.argv[1], "wb").write(head + records + b"\0" * 4 + data)
PY
