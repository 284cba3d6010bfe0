#!/usr/bin/env bash
# Seeds the settings reader's corpus with the hand-written settings files of the tests.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_settings.sh CORPUS}
src="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/registry"
cp -n "$src"/*.reg "$corpus"/
