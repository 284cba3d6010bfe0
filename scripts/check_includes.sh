#!/usr/bin/env bash
# Fails when a source includes what its layer may not: host headers (SDL, POSIX) outside
# platform/ (the tests and fuzz targets may use them), or a header of a higher layer. The
# layers call one way: platform, runtime, then hle / graphics / frontend, then game, then app.
# Inside hle/ the emulated DLLs call one way too (gdi32 and ole32, then user32 and dsound, then
# winmm), and inside game/ only game/app, the game's Windows side, includes game/app headers.
# ROOT (default: this checkout) names the tree to check; scripts/check_includes_test.sh runs
# the check on scratch copies with one broken rule each.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
status=0

# check DIR PATTERN WHAT: every include line in DIR matching PATTERN is a violation.
check() {
  local dir=$1 pattern=$2 what=$3
  [ -e "$dir" ] || return 0
  local hits
  hits=$(grep -rnHE --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$pattern" "$dir")
  if [ -n "$hits" ]; then
    echo "include check: $what" >&2
    echo "$hits" >&2
    status=1
  fi
}

host='<(SDL|unistd\.h|sys/|pthread\.h|signal\.h|spawn\.h)'
for dir in runtime hle graphics frontend game app; do
  check "$dir" "$host" "$dir/ calls the host only through platform/"
done
check platform '"(runtime|hle|graphics|frontend|game|app)/' 'platform/ includes no higher layer (it has platform/types.h and platform/fatal.h)'
check runtime '"(hle|graphics|frontend|game|app)/' 'runtime/ includes no higher layer'
check hle '"(graphics|frontend|game|app)/' 'hle/ includes no graphics/, frontend/, game/ or app/ header'
check graphics '"(frontend|game|app)/' 'graphics/ includes no frontend/, game/ or app/ header'
check frontend '"(game|app)/' 'frontend/ includes no game/ or app/ header'
check game '"app/' 'game/ includes no app/ header'

# The emulated DLLs: each folder of hle/ includes only the DLLs below it.
check hle/gdi32 '"hle/(user32|winmm|ole32|dsound|screen|shims)/' 'hle/gdi32 includes no other DLL folder'
check hle/ole32 '"hle/(user32|gdi32|winmm|dsound|screen|shims)/' 'hle/ole32 includes no other DLL folder'
check hle/user32 '"hle/(winmm|ole32|dsound|screen|shims)/' 'hle/user32 includes only hle/gdi32 of the other DLL folders'
check hle/winmm '"hle/(ole32|dsound|screen|shims)/' 'hle/winmm includes only hle/user32 and hle/gdi32 of the other DLL folders'
check hle/dsound '"hle/(user32|gdi32|winmm|screen|shims)/' 'hle/dsound includes only hle/ole32 of the other DLL folders'
check hle/screen '"hle/(winmm|ole32|dsound|shims)/' 'hle/screen includes only hle/user32 and hle/gdi32'

# The game: game/app is on top; no other folder of game/ includes it.
for dir in game/*/; do
  dir=${dir%/}
  [ "$dir" = game/app ] && continue
  check "$dir" '"game/app/' "$dir includes nothing of game/app (only game/app itself does)"
done
for f in game/*.h game/*.cpp; do
  [ -f "$f" ] || continue
  check "$f" '"game/app/' "$f includes nothing of game/app"
done
# Outside game/ only the tests (and app/, the program) may reach game/app.
for dir in platform runtime hle graphics frontend fuzz bench; do
  check "$dir" '"game/app/' "$dir/ includes nothing of game/app"
done
# The leaf headers of game/ include nothing of game/.
for f in game/platform/app_words.h game/platform/ui_pause.h game/stand_in.h game/routine_addresses.h game/switch_cases.h; do
  check "$f" '"game/' "$f is a leaf header: it includes nothing of game/"
done
exit $status
