#!/usr/bin/env bash
# Runs every fuzz program of BUILD_DIR for SECONDS each, side by side (one per core, at most
# TOV_FUZZ_JOBS at once, default every processor); exits non-zero when one crashes. At the end
# it prints each program's rate: the inputs it ran a second.
# A corpus per program lives in BUILD_DIR/fuzz/corpus/NAME; the inputs in fuzz/seeds/NAME (ones
# that once stopped the program, kept so that they stay covered) and fuzz/seed_NAME.sh, when
# present, fill it first; fuzz/NAME.flags, when present, holds extra libFuzzer flags.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS}" && pwd)
seconds=${2:?usage: run.sh BUILD_DIR SECONDS}
jobs=${TOV_FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] || jobs=1
status=0
shopt -s nullglob

# One program: seeds its corpus, runs it, keeps the end of its output. Its verdict goes to
# BUILD_DIR/fuzz/NAME.status (0 passed).
run_one() {
  local name=$1 exe="$build/fuzz/$1"
  local corpus="$build/fuzz/corpus/$name" log="$build/fuzz/$name.log"
  mkdir -p "$corpus"
  if [ -d "$here/seeds/$name" ]; then cp -n "$here/seeds/$name"/* "$corpus"/; fi
  if [ -f "$here/seed_$name.sh" ]; then bash "$here/seed_$name.sh" "$corpus"; fi
  local flags=()
  if [ -f "$here/$name.flags" ]; then read -r -a flags <"$here/$name.flags"; fi
  # Only the end of the output is kept: it holds the verdict and any crash report.
  if (cd "$build/fuzz" && "$exe" -max_total_time="$seconds" -timeout=30 "${flags[@]}" "$corpus" 2>&1 |
    tail -n 300 >"$log"); then
    echo 0 >"$build/fuzz/$name.status"
  else
    echo 1 >"$build/fuzz/$name.status"
  fi
}

names=()
for src in "$here"/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  if [ ! -x "$build/fuzz/$name" ]; then
    echo "fuzz: $name is not built in $build" >&2
    status=1
    continue
  fi
  names+=("$name")
  rm -f "$build/fuzz/$name.status"
done

echo "fuzz: ${#names[@]} programs for ${seconds}s each, $jobs at a time" >&2
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

# Inputs a second of one program, from libFuzzer's closing "Done N runs in S second(s)".
rate() {
  sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$1" | tail -n 1 |
    awk '{ printf "%d inputs in %d s, %d a second", $1, $2, ($2 > 0 ? $1 / $2 : $1) }'
}

for name in "${names[@]}"; do
  log="$build/fuzz/$name.log"
  if [ "$(cat "$build/fuzz/$name.status" 2>/dev/null)" = 0 ]; then
    echo "fuzz: $name:" >&2
    tail -n 2 "$log" >&2
  else
    echo "fuzz: $name failed; the end of $log:" >&2
    tail -n 60 "$log" 2>/dev/null >&2
    status=1
  fi
done
# Why a program runs far fewer inputs a second than most: the "// Rate:" comment of its source
# (continued on lines "//   "), where the game's own work per input sets the figure.
rate_note() {
  awk '/^\/\/ Rate: / { sub(/^\/\/ Rate: /, ""); note = $0; on = 1; next }
       on && /^\/\/   / { sub(/^\/\/ +/, ""); note = note " " $0; next }
       { on = 0 }
       END { print note }' "$1"
}

echo "fuzz: inputs a second (one core each):" >&2
for name in "${names[@]}"; do
  r=$(rate "$build/fuzz/$name.log" 2>/dev/null || true)
  printf 'fuzz:   %-24s %s\n' "$name" "${r:-no rate (the run did not end normally)}" >&2
  note=$(rate_note "$here/$name.cpp")
  if [ -n "$note" ]; then printf 'fuzz:   %-24s %s\n' "" "$note" >&2; fi
done
exit $status
