// The video-memory slot cache: which sprite pictures and palettes of the loaded data are
// resident in video memory, where, and in which order they were last used. A miss takes the
// least recently used slot, tells its old owner, unpacks a run-length picture into the packet
// arena and queues the upload that the next flush runs. Level graphics that stay are placed at
// a reservation cursor instead, and the slots under them are withdrawn.
#pragma once

#include <cstddef>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// A sprite picture as the loaders build it; its rectangle list follows at +20.
struct __attribute__((packed)) sprite_picture {
  i32 width, height;       // 16.16
  i32 origin_x, origin_y;  // 16.16
  u8 flags;                // bits 0-1 depth, bit 2 packed, bit 6 fixed place
  u8 unused;
  i16 slot;  // cache slot, -1 not resident; fixed: first sprite_fixed_slot_table entry
};
static_assert(sizeof(sprite_picture) == 20);
static_assert(offsetof(sprite_picture, flags) == 16);
static_assert(offsetof(sprite_picture, slot) == 18);

struct __attribute__((packed)) sprite_picture_rect {
  i16 data_offset;  // from the record's first byte; 0 ends the list
  u8 width, height;
  i16 x, y;  // inside the picture
};
static_assert(sizeof(sprite_picture_rect) == 8);
static_assert(offsetof(sprite_picture_rect, x) == 4);

inline constexpr u32 kPictureRects = sizeof(sprite_picture);
inline constexpr u32 kMaxPictureRects = 660;  // a list ends at its 0 entry or here
inline constexpr u8 kPictureDepthMask = 3, kPicturePacked = 0x04, kPictureFixed = 0x40;

struct __attribute__((packed)) vram_slot {
  u32 next;      // used less recently (the sentinel after the least recent)
  u32 previous;  // used more recently (the sentinel before the most recent)
  u32 owner;     // the i16 slot field of the picture or palette in it, 0 = none
  i16 x, y;      // in video memory (16-bit units, lines)
  u16 page;      // picture: texture-page word of its upload; palette: its palette word
  u8 u, v;       // picture: first texel in that page
};
static_assert(sizeof(vram_slot) == 20);
static_assert(offsetof(vram_slot, owner) == 8);
static_assert(offsetof(vram_slot, x) == 12);
static_assert(offsetof(vram_slot, page) == 16);
static_assert(offsetof(vram_slot, u) == 18);

// Slot tables of the game's data.
inline constexpr u32 picture_slot_table = 0x467188;
inline constexpr u32 kPictureSlots = 660;  // 44 columns from x 320 by 15 rows of 16 x 32
inline constexpr u32 palette16_slot_table = 0x465370;
inline constexpr u32 kPalette16Slots = 384;  // 12 columns from x 320 by rows 480..511
inline constexpr u32 palette256_slot_table = 0x464E58;
inline constexpr u32 kPalette256Slots = 64;  // x 512 and 768 by rows 480..511

// The table of fixed places (8-byte entries: page word, u, v) that the object sprite graphics
// loader fills; its address is held in this word, 0 while none is loaded.
inline constexpr guest_word<u32> sprite_fixed_slot_base{0x460F6C};
inline constexpr u32 kFixedSlotEntries = 1000;

// A palette_handle points at its colours; the pool byte (0: 16 colours) is at -4, the slot at -2.
inline constexpr u32 kPalettePoolByte = 4, kPaletteSlotField = 2;

// True when `slot` is a record of the picture slot table.
inline bool vram_is_picture_slot(u32 slot) {
  const u32 d = slot - picture_slot_table;
  return d < kPictureSlots * sizeof(vram_slot) && d % sizeof(vram_slot) == 0;
}
// Rectangles of a picture's list that are readable (the list ends at its 0 entry, its 660th
// rectangle, or memory that is not there), for a caller that has found the picture record
// readable and knows whether the longest list there can be is (`whole`): then one check has
// covered every entry.
inline u32 sprite_picture_rect_count_checked(u32 picture, bool whole) {
  u32 n = 0;
  for (u32 rect = picture + kPictureRects; n < kMaxPictureRects; ++n, rect += sizeof(sprite_picture_rect)) {
    if (!whole && !guest_span_ok(rect, sizeof(sprite_picture_rect))) break;
    if (rd16(rect) == 0) break;
  }
  return n;
}
// The same count; 0 when the picture record itself is not readable.
inline u32 sprite_picture_rect_count(u32 picture) {
  const bool whole = guest_span_ok(picture, kPictureRects + kMaxPictureRects * sizeof(sprite_picture_rect));
  if (!whole && !guest_span_ok(picture, kPictureRects)) return 0;
  return sprite_picture_rect_count_checked(picture, whole);
}

void vram_cache_init();
void vram_cache_reset(u32 full);
// The slot of a one-rectangle picture, or of the first rectangle of a longer one (each slot's
// previous is the next rectangle's). 0 when the picture is empty or damaged or no slot is free.
u32 vram_cache_fetch_picture(u32 picture);
u32 vram_cache_fetch_picture_alt(u32 picture);
// The same for a caller that has just counted the picture's rectangles (rects ==
// sprite_picture_rect_count(picture)), so that the list is not walked twice.
u32 vram_cache_fetch_picture_counted(u32 picture, u32 rects);
// The palette word in the low 16 bits; 0 when the handle is damaged or no slot is free.
u32 vram_cache_fetch_palette_full(u32 handle);
// The lists' sentinels ({next, previous}: pictures, 16-colour, 256-colour palettes) in a guest
// block of their own, made when first needed (0 before).
extern u32 g_vram_sentinels;
// For a caller that has found [handle - 4, handle) readable: the fetch's answer for a resident
// palette that is already its pool's most recently used, as a palette drawn again usually is
// (the fetch would move and store nothing); 0 otherwise, when the full fetch gives the answer.
inline u32 vram_cache_palette_if_first(u32 handle) {
  if (g_vram_sentinels == 0) return 0;
  const bool small = rd8(handle - kPalettePoolByte) == 0;
  const i16 field = static_cast<i16>(rd16(handle - kPaletteSlotField));
  if (field < 0 || static_cast<u32>(field) >= (small ? kPalette16Slots : kPalette256Slots)) return 0;
  const u32 s =
      (small ? palette16_slot_table : palette256_slot_table) + static_cast<u32>(field) * sizeof(vram_slot);
  if (rd32(g_vram_sentinels + 8 * (small ? 1u : 2u) + offsetof(vram_slot, next)) != s) return 0;
  return guest_rec<vram_slot>(s)->page;
}
// The same fetch, answered inline for such a palette.
inline u32 vram_cache_fetch_palette(u32 handle) {
  if (guest_span_ok(handle - kPalettePoolByte, kPalettePoolByte))
    if (const u32 word = vram_cache_palette_if_first(handle)) return word;
  return vram_cache_fetch_palette_full(handle);
}
void vram_cache_release_picture(u32 picture);
void vram_cache_release_palette(u32 handle);
inline constexpr u32 vram_cache_release_picture_address = 0x43EE60;
inline constexpr u32 vram_cache_release_palette_address = 0x43EEA0;
void upload_queue_add(u32 slot, u32 rect, u32 source, u32 depth);
// Unpacks a run-length stream into exactly `size` bytes at destination, never more.
void vram_cache_decode_rle(u32 destination, u32 stream, u32 size);
void vram_reserve_area(u32 rect);
void vram_reserve_rect(u32 rect, u32 permanent);
