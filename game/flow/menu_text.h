// The front end's glyph text: a text actor (type 123) whose font animation holds one frame per
// character (frame = character - 32) spells its string by being drawn once per glyph; actors
// are found by type and id. The title's TV-static backdrop is reached by the host's Options menu
// too; its routine is a stand-in (game/flow/pending.cpp).
#pragma once

#include "game/switch_cases.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr i32 kTextActorType = 123;
// Fonts of menu_spell_text: this one advances 16 px, any other 11 px.
inline constexpr u32 kLargeFont = 90, kSmallFont = 91;

// Text flags (+180) of a text actor.
enum : u32 {
  kTextHidden = 1u << 0,
  kTextFlash = 1u << 1,
  kTextWaveSpeedShift = 2,  // 2 bits: phase step 1, 1/2, 1/3 per frame
  kTextSizeShift = 8,       // 8 bits: size in tenths, 0 and 10 natural
  kTextFlashStep = 0x40000,
  kTextFlashColourShift = 20,  // 4 bits: the flash colour index
  kTextHideOnLevelBit = 1u << 30,
  kTextShowOnLevelBit = 1u << 31,
};
// The second flag word's mark of an actor the host may draw scaled.
inline constexpr u32 kHostScaledMark = 0x1000000;

// Tables of the game data.
inline constexpr u32 text_flash_colours = 0x4561C8;  // 16 words by flash colour index
inline constexpr u32 text_kind_strings = 0x4560E0;   // string addresses by +176
inline constexpr u32 text_kind_records = 0x456038;   // 8-byte records, a string address first
// Entries from the record table's start that lie before the string table.
inline constexpr u32 kTextKindRecords = (text_kind_strings - text_kind_records) / 8;
// The draw handler's switch table, kinds 1-6.
inline constexpr u32 text_kind_cases = switch_cases::words_of(switch_cases::case_switch::text_kind_cases);

// The first actor of a type and id over the ten actor lists in list order, 0 none.
u32 actor_find(u32 type, u32 id);
inline constexpr u32 actor_find_address = 0x40C110;
// Spells `text` (a guest string; 0 draws nothing) with the glyph frames of `actor`, or of the
// actor (type, id) when it is 0, from (x, y) 16.16; font 90 is the large one; phase -1 draws
// the glyphs on the line, else waving.
void menu_spell_text(i32 x, i32 y, u32 font, u32 id, u32 type, i32 phase, u32 text, u32 actor);
// The wave phase the waving items share (16.16 of a 256-step circle, 31 bits), -1 none.
extern i32 g_menu_wave_phase;
void menu_wave_advance(i32 step);
// The draw handler of a text actor: its string in its font at its position.
void menu_text_actor(u32 actor);
inline constexpr u32 menu_text_actor_address = 0x40BC70;
// The title screen's TV-static backdrop.
void title_static_draw();
inline constexpr u32 title_static_draw_address = 0x40E570;
