#!/usr/bin/env bash
# Self-test of scripts/check_includes.sh: a scratch copy of the sources passes it, and the same
# copy with one deliberately wrong include fails it, for every rule.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check="$root/scripts/check_includes.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  (cd "$root" && for d in platform runtime hle graphics frontend game app fuzz bench; do
    [ -d "$d" ] && find "$d" \( -name '*.h' -o -name '*.cpp' \) -print0; done) |
    (cd "$root" && xargs -0 cp --parents -t "$scratch/tree")
}

copy
if ! bash "$check" "$scratch/tree" 2>"$scratch/log"; then
  echo "check_includes self-test: the unchanged copy fails:" >&2
  cat "$scratch/log" >&2
  exit 1
fi

# FILE (made when missing) and the include line that breaks a rule.
cases=(
  "hle/gdi32/scratch_case.cpp|#include \"hle/user32/user32.h\""
  "hle/ole32/scratch_case.cpp|#include \"hle/gdi32/gdi.h\""
  "hle/user32/scratch_case.cpp|#include \"hle/winmm/winmm.h\""
  "hle/winmm/scratch_case.cpp|#include \"hle/ole32/com.h\""
  "hle/dsound/scratch_case.cpp|#include \"hle/user32/user32.h\""
  "game/platform/scratch_case.cpp|#include \"game/app/app.h\""
  "game/flow/scratch_case.h|#include \"game/app/shutdown.h\""
  "game/newsubsystem/scratch_case.cpp|#include \"game/app/app.h\""
  "game/platform/app_words.h|#include \"game/platform/display.h\""
  "hle/scratch_case.cpp|#include \"game/app/app.h\""
  "runtime/scratch_case.cpp|#include \"hle/user32/user32.h\""
  "graphics/scratch_case.cpp|#include <SDL.h>"
)
failed=0
for c in "${cases[@]}"; do
  file=${c%%|*}
  line=${c#*|}
  copy
  mkdir -p "$(dirname "$scratch/tree/$file")"
  printf '%s\n' "$line" >>"$scratch/tree/$file"
  if bash "$check" "$scratch/tree" 2>/dev/null; then
    echo "check_includes self-test: '$line' in $file was not reported" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "check_includes self-test: ${#cases[@]} broken copies reported, the unchanged one passes" >&2
exit $failed
