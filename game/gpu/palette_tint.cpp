#include "game/gpu/palette_tint.h"

#include "graphics/video_memory.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kTintBufferBytes = 1024;

// Keys of the last tinted palette; the entry count is a key too, so that a 256-entry request
// never receives a copy of which only 16 entries were tinted.
struct tint_keys {
  u32 word, kr, kg, kb, count;
};
constexpr tint_keys kNoKeys = {~0u, ~0u, ~0u, ~0u, ~0u};
tint_keys g_tint_keys = kNoKeys;
u32 g_tint_buffer = 0;  // guest address of the 1,024-byte buffer

}  // namespace

u32 raster_tint_palette(u32 red, u32 green, u32 blue, u32 word, u32 count) {
  red &= 255;
  green &= 255;
  blue &= 255;
  word &= 0xFFFF;
  if (count != 16 && count != 256) hle_fatal("raster_tint_palette: entry count %u is not 16 or 256", count);
  const u32 vram = video_memory_pointer;
  if (!vram) hle_fatal("raster_tint_palette: no video memory");
  const u32 offset = vram_palette_offset(word) & kVramWordMask;
  if (red == 128 && green == 128 && blue == 128) return vram + offset;
  const tint_keys keys = {word, red >> 3, green >> 3, blue >> 3, count};
  if (!g_tint_buffer) {
    g_tint_buffer = hle_alloc_guest(kTintBufferBytes);
    if (!g_tint_buffer) hle_fatal("raster_tint_palette: cannot allocate the tint buffer");
  }
  const tint_keys& k = g_tint_keys;
  if (k.word == keys.word && k.kr == keys.kr && k.kg == keys.kg && k.kb == keys.kb && k.count == keys.count)
    return g_tint_buffer;
  g_tint_keys = keys;
  const u8* base = guest_host(vram);
  const u8* table = guest_host(colour_modulation_table.addr);
  const u32 rgb = red | green << 8 | blue << 16;
  for (u32 i = 0; i < count; ++i) {
    const u16 c = vram_load16(base, offset + 2 * i);
    // Stored as a 32-bit word with a zero upper half: the entry after the last ends up 0.
    wr32(g_tint_buffer + 2 * i, vram_modulate(table, rgb, c, true));
  }
  return g_tint_buffer;
}

void raster_tint_cache_clear() { g_tint_keys = kNoKeys; }

// The buffer lives in the guest heap, which the test reset empties after the modules.
static void tint_reset() {
  g_tint_keys = kNoKeys;
  g_tint_buffer = 0;
}
TOV_ON_RESET(tint_reset);
