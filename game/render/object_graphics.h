// A level's object graphics: fixed pictures whose pixels are placed in video memory once, when
// the level starts, and stay there; the table of their places.
#pragma once

#include "game/render/vram_cache.h"  // sprite_fixed_slot_base, kFixedSlotEntries
#include "graphics/game_words.h"     // packet_block_start
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// 8-byte entries: page word, u, v (written by relocate), then x and y in video memory (load).
inline constexpr u32 sprite_fixed_slot_table = 0x46BD00;
static_assert(sprite_fixed_slot_table + 8 * kFixedSlotEntries == packet_block_start);
inline constexpr guest_word<u32> sprite_fixed_slot_next{0x46BCF8};

void sprite_graphics_load(u32 item, u32 ref);
void sprite_graphics_relocate(u32 picture);
void sprite_graphics_free();
