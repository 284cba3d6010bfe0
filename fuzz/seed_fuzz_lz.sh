#!/usr/bin/env bash
# Seeds the expander's corpus with small SZDD files written by mscompress, when it is installed.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_lz.sh CORPUS}
command -v mscompress >/dev/null || exit 0
[ -f "$corpus/text.szdd" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'hello hello hello world\n' >"$work/text"
head -c 3000 /dev/zero | tr '\0' 'a' >"$work/runs"
seq 1 800 >"$work/numbers"
for f in text runs numbers; do
  mscompress "$work/$f"
  cp "$work/${f}_" "$corpus/$f.szdd"
done
