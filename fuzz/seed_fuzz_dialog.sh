#!/usr/bin/env bash
# Seeds the template readers' corpus with a dialog, an extended dialog and a menu that windres
# compiles from a small script.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_dialog.sh CORPUS}
command -v i686-w64-mingw32-windres >/dev/null || exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/seed.rc" <<'RC'
1 DIALOG 0, 0, 100, 50
STYLE 0x80C80040
CAPTION "Seed"
FONT 8, "Face"
BEGIN
  CONTROL "OK", 1, "Button", 0x50010001, 5, 5, 40, 14
  CONTROL "", 2, "Edit", 0x50810080, 5, 25, 80, 12
END
2 DIALOGEX 0, 0, 100, 50
STYLE 0x80C80040
FONT 9, "Face", 700, 1, 0
BEGIN
  CONTROL "x", 3, "msctls_trackbar32", 0x50010000, 1, 1, 50, 10
END
3 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "E&xit", 100
    MENUITEM SEPARATOR
  END
  MENUITEM "&Help", 101
END
RC
i686-w64-mingw32-windres "$work/seed.rc" -O res -o "$work/seed.res"
# Each resource's data follows its 32-byte header in the .res file (the first entry is empty).
python3 - "$work/seed.res" "$corpus" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos, n = 0, 0
while pos + 8 <= len(data):
    size, header = struct.unpack_from('<II', data, pos)
    body = data[pos + header:pos + header + size]
    if size:
        open('%s/seed_%d' % (sys.argv[2], n), 'wb').write(body)
        n += 1
    pos += header + size
    pos = (pos + 3) & ~3
PY
