#!/usr/bin/env bash
# Fails when a source includes what its layer may not: host headers (SDL, POSIX) outside
# platform/ (the tests and fuzz targets may use them), or a header of a higher layer. The
# layers call one way: platform, runtime, then hle / graphics / frontend, then game, then app.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0

# check DIR PATTERN WHAT: every include line in DIR matching PATTERN is a violation.
check() {
  local dir=$1 pattern=$2 what=$3
  [ -d "$dir" ] || return 0
  local hits
  hits=$(grep -rnE --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$pattern" "$dir")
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
exit $status
