// The emulated video memory of the console-style graphics unit: 1,024 x 512 pixels of 16 bits
// in guest memory, its texture pages, palettes and pixel rules. The host rasterizer, the
// packet-GPU devices and the game's own software rasterizers all address it this way, so the
// rules live here, below both the host graphics and the game code.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kVramBytes = 0x100000;
inline constexpr u32 kVramLineBytes = 2048;
inline constexpr u32 kVramWidth = 1024;
inline constexpr u32 kVramHeight = 512;
inline constexpr u32 kVramByteMask = kVramBytes - 1;  // byte addresses wrap at 1 MB
inline constexpr u32 kVramWordMask = kVramBytes - 2;  // 16-bit words wrap at 1 MB, even
inline constexpr u32 kModulationTableBytes = 1024;

// Guest address of the video memory (0 until the game's video set-up allocated it).
inline constexpr guest_word<u32> video_memory_pointer{0x4A33AC};
// The 32x32 colour-modulation table in the game's data, built by the game's video reset.
inline constexpr guest_array<u8, kModulationTableBytes> colour_modulation_table{0x4A2B50};
// Page of the last draw-mode or textured-quad packet, shared by every rasterizer.
inline constexpr guest_word<u32> raster_page_base{0x4A2F78};
inline constexpr guest_word<u8> raster_page_depth{0x4A2F90};

// The drawing clip of the game's data; its values are the executable's own.
struct __attribute__((packed)) raster_clip_record {
  i32 left, right, top, bottom, width, height;  // right and bottom exclusive
};
static_assert(sizeof(raster_clip_record) == 24);
static_assert(offsetof(raster_clip_record, right) == 4);
static_assert(offsetof(raster_clip_record, top) == 8);
static_assert(offsetof(raster_clip_record, bottom) == 12);
static_assert(offsetof(raster_clip_record, height) == 20);
inline constexpr u32 kRasterClipRectAddr = 0x450008;
inline raster_clip_record* raster_clip_rect() { return guest_rec<raster_clip_record>(kRasterClipRectAddr); }

// Texture depths (bits 7-8 of a page word).
enum : u32 { kDepth4 = 0, kDepth8 = 1, kDepth15 = 2, kDepthNone = 3 };

inline constexpr u32 vram_page_depth(u32 page) { return (page >> 7) & 3; }
// Byte offset of a texture page's corner: page x in 128-byte steps, page y at line 256.
inline constexpr u32 vram_page_offset(u32 page) { return (page & 15) * 128 + ((page & 16) ? 0x80000u : 0u); }
// Byte offset of a palette's first entry; palette word = (y << 6) | ((x >> 4) & 0x3F).
inline constexpr u32 vram_palette_offset(u32 word) { return (word & 0xFFFF) * 32; }
inline constexpr u16 vram_palette_word(u32 x, u32 y) {
  return static_cast<u16>((y << 6) | ((x >> 4) & 0x3F));
}

// The 16-bit word at a byte offset, wrapped at 1 MB (the host is little-endian, like the guest).
inline u16 vram_load16(const u8* vram, u32 offset) {
  u16 v;
  std::memcpy(&v, vram + (offset & kVramWordMask), 2);
  return v;
}

// Flat colour from colour bytes: BGR555, bit 15 clear.
inline constexpr u16 vram_flat_colour(u32 red, u32 green, u32 blue) {
  return static_cast<u16>(((red & 255) >> 3) | ((green & 255) >> 3) << 5 | ((blue & 255) >> 3) << 10);
}

// The one semi-transparent blend: each channel halved (low bit dropped) and added; bit 15 clear.
inline constexpr u16 vram_blend(u16 dst, u16 colour) {
  return static_cast<u16>(((dst >> 1) & 0x3DEF) + ((colour >> 1) & 0x3DEF));
}

// A colour modulated by colour bytes (rgb = red | green << 8 | blue << 16) through the
// modulation table; bit 15 is kept or dropped.
inline u16 vram_modulate(const u8* table, u32 rgb, u16 c, bool keep_mark) {
  u32 out = keep_mark ? (c & 0x8000u) : 0u;
  for (int i = 0; i < 3; ++i) {
    const u32 row = ((rgb >> (8 * i)) & 255) >> 3;
    out |= static_cast<u32>(table[row * 32 + ((c >> (5 * i)) & 31)]) << (5 * i);
  }
  return static_cast<u16>(out);
}

// Fills 1,024 bytes: entry [a x 32 + b] = min(31, a x b / 16).
void colour_modulation_table_build(u8* out);
