// The game words and routines the host front end touches. The front end sits below the game
// and cannot name them itself; the program's start-up fills this record from the game's own
// headers before anything here runs (tests fill it for their fixtures).
#pragma once

#include "runtime/types.h"

struct tov_game_links {
  // The game's sound settings: effects, voice and music switch words, then their levels 0..100.
  u32 option_switch[3];
  u32 option_level[3];
  // Key words of the game's key-binding records that actions 0, 2, 3 and 4 (Tongue Lash,
  // Tailwhip, Jump, Run) press; each record's registry value name is 8 bytes after its word.
  u32 key_word[4];
  // Password code: the first bytes of the executable's XOR table, and the nine-byte buffer
  // the game decodes a chosen deck from.
  u32 password_xor_table;
  u32 password_buffer;
};

extern tov_game_links g_game_links;

// The name field of a game key-binding record follows its key word by this many bytes.
inline constexpr u32 kGameKeyNameOffset = 8;
inline constexpr u32 kGameKeyNameSize = 32;
