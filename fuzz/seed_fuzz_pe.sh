#!/usr/bin/env bash
# Seeds the mapper's corpus with the test fixture image when the mingw toolchain is present.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_pe.sh CORPUS}
src="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures"
command -v i686-w64-mingw32-gcc >/dev/null || exit 0
[ -f "$corpus/fixture.exe" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for lib in kernel32 user32 gdi32 dsound comctl32; do
  i686-w64-mingw32-dlltool -k -d "$src/$lib.def" -l "$work/lib$lib.a"
done
i686-w64-mingw32-windres "$src/tov_image.rc" -O coff -o "$work/res.o"
i686-w64-mingw32-gcc -nostdlib -O1 -fno-asynchronous-unwind-tables -Wl,-e,_tov_entry \
  -Wl,--image-base,0x400000 -Wl,--section-start=.tovarg=0x454000 -DTOV_START_ARGUMENT='"-seed"' \
  "$src/tov_image.c" "$work/res.o" "$work"/lib*.a -o "$corpus/fixture.exe"
