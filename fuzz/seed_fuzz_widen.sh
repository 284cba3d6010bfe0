#!/usr/bin/env bash
# Seeds the widening's corpus: a map with one placement track of barrier keys and parameter
# lists, and a registered barrier.
set -euo pipefail
corpus=${1:?usage: seed_fuzz_widen.sh CORPUS}
[ -f "$corpus/track" ] && exit 0
# Render 640x480-ish; tracks at block +0x100, 1 track; parameters at +0x300; type 5 a barrier.
head='\x90\xd8\x00\x01\x01\x00\x00\x03\x01\x05\x05\x05\x05\x05\x05\x05'
# Block: scene (+4 map at +0x40), view x 1000 px, y 500 px, half step 2, one barrier actor at +0x500.
block='\x00\x00\x00\x00\x40\x00\x00\x80\x00\x00\xe8\x03\x00\x00\xf4\x01\x02\x00\x00\x00\x00\x05\x00\x80'
pad() { head -c "$1" /dev/zero; }
{
  printf "$head"
  printf "$block"
  pad $((0x40 - 24))
  # map at +0x40: +4 right limit 4000 px, +8 bottom 2000 px, +12 width 16, +16 height 8
  printf '\x00\x00\x00\x00\x00\x00\xa0\x0f\x00\x00\xd0\x07\x10\x00\x00\x00\x08\x00\x00\x00'
  pad $((0x100 - 0x40 - 20))
  # track array at +0x100: one track at +0x140
  printf '\x40\x01\x00\x80'
  pad $((0x140 - 0x104))
  # track: keys at +0x200, handler 0x419870, 2 keys
  printf '\x00\x02\x00\x80\x70\x98\x41\x00\x02\x00\x00\x00'
  pad $((0x200 - 0x14c))
  # key 0: (1200, 600), type 5, parameter entry 1, no list; key 1: list at +0x380
  printf '\x58\x02\xb0\x04\x05\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  printf '\x58\x02\x84\x03\x05\x00\x00\x00\x00\x00\x00\x00\x80\x03\x00\x80'
  pad $((0x300 - 0x220))
  # parameter table: entry 1's list pointer at +4 -> +0x340
  printf '\x00\x00\x00\x00\x40\x03\x00\x80'
  pad $((0x340 - 0x308))
  printf '\x04\x00\x00\x00\x00\x00\x46\x05\x0c\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  pad $((0x380 - 0x358))
  printf '\x05\x00\x00\x10\x00\x00\x58\x02\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  pad $((0x500 - 0x398))
  # the barrier actor: +120 x, +124 y, +152 kind, +396 id
  pad 120
  printf '\x00\x00\x78\x05\x00\x00\x58\x02'
  pad 24
  printf '\x01\x00\x00\x00'
  pad 240
  printf '\x00\x02\x00\x80'
} >"$corpus/track"
