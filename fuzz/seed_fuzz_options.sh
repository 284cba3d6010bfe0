#!/usr/bin/env bash
# Seeds the options loader's corpus: a first run with the game's own values, and a whole set of
# saved host options.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_options.sh CORPUS}
game='HKEY_CURRENT_USER\Software\Dorizavov\Games\TOV\'
opt='HKEY_CURRENT_USER\Software\TovRecomp\Options\'
{
  echo "${game}Option_Effects=dword:0"
  echo "${game}Option_Voice=dword:1"
  echo "${game}Key Lash=dword:0x1E0041"
  echo "${game}Key Whip=dword:0x2C005A"
  echo "${game}Key Jump=dword:0x390020"
  echo "${game}Key Run=dword:0x2F0056"
} >"$corpus/migrate.reg"
{
  echo "${opt}Version=dword:1"
  keys=(0x2E0043 0x2E0043 0x2C005A 0x2D0058 0x2F0056 0x1001B 0x2D0058 0x2E0043)
  pads=(32 32 64 16 128 256 16 32)
  for a in 0 1 2 3 4 5 6 7; do
    echo "${opt}Key$a=dword:${keys[$a]}"
    echo "${opt}Pad$a=dword:${pads[$a]}"
  done
  for i in 0 1 2; do echo "${opt}Volume$i=dword:100"; done
  for n in Renderer:4294967295 API:0 Display:0 Width:0 Height:0 Triple:0; do
    echo "${opt}${n%%:*}=dword:${n#*:}"
  done
} >"$corpus/saved.reg"
