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
  // Music: the request word (a track number written there plays it), the music stream's sound
  // buffer object (0 none) and the attenuation the game applies to it.
  u32 stream_request;
  // The player's actor word (0 none), read by the harness's gameplay check.
  u32 player_actor;
  u32 music_buffer;
  u32 music_attenuation;
  // The game's actor record as a text item: its size and the fields the menus set on a copy.
  struct {
    u32 bytes;
    u32 type, frame, draw, x, y, id, text, flags, colour, scale_x, scale_y;
  } text_item;
  // Routines the menus call (cdecl): the volume setters (level, test flag) of effects, voice and
  // music; actor_find (type, id); the text actor's draw (actor); the title's TV-static backdrop;
  // the HUD hand's draw and registration; the display chains' flush (draw) and present (swap);
  // the game's present; and the releases of a sprite's picture and palette.
  u32 volume_routine[3];
  u32 actor_find;
  u32 text_draw;
  u32 static_backdrop;
  u32 hand_draw;
  u32 hand_register;
  u32 chain_flush;
  u32 screen_present;
  u32 game_present;
  u32 release_picture;
  u32 release_palette;
};

extern tov_game_links g_game_links;

// The name field of a game key-binding record follows its key word by this many bytes.
inline constexpr u32 kGameKeyNameOffset = 8;
inline constexpr u32 kGameKeyNameSize = 32;
