#!/usr/bin/env bash
# Seeds the compound-file reader's corpus with small files written by gsf, when it is installed.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_cfb.sh CORPUS}
command -v gsf >/dev/null || exit 0
[ -f "$corpus/gsf.ole" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in/sub"
printf 'hello' >"$work/in/a.txt"
seq 1 1500 >"$work/in/numbers"
printf 'inner' >"$work/in/sub/x"
gsf createole "$corpus/gsf.ole" "$work/in/a.txt" "$work/in/numbers" "$work/in/sub" >/dev/null 2>&1
