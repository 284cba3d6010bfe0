#!/usr/bin/env bash
# Runs every fuzz program of BUILD_DIR for SECONDS each; exits non-zero when one crashes.
# A corpus per program lives in BUILD_DIR/fuzz/corpus/NAME; fuzz/seed_NAME.sh, when present,
# fills it first; fuzz/NAME.flags, when present, holds extra libFuzzer flags.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS}" && pwd)
seconds=${2:?usage: run.sh BUILD_DIR SECONDS}
status=0
shopt -s nullglob
for src in "$here"/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  exe="$build/fuzz/$name"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $name is not built in $build" >&2
    status=1
    continue
  fi
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  if [ -f "$here/seed_$name.sh" ]; then bash "$here/seed_$name.sh" "$corpus"; fi
  flags=()
  if [ -f "$here/$name.flags" ]; then read -r -a flags <"$here/$name.flags"; fi
  log="$build/fuzz/$name.log"
  echo "fuzz: $name for ${seconds}s" >&2
  # Only the end of the output is kept: it holds the verdict and any crash report.
  if (cd "$build/fuzz" && "$exe" -max_total_time="$seconds" -timeout=30 "${flags[@]}" "$corpus" 2>&1 |
    tail -n 300 >"$log"); then
    tail -n 2 "$log" >&2
  else
    echo "fuzz: $name failed; the end of $log:" >&2
    tail -n 60 "$log" >&2
    status=1
  fi
done
exit $status
