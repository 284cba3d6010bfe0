// The graphics library's routines over the emulated video memory. The routines that touch the
// pictures offer their work to the host first; when it declines they work in guest memory,
// always inside the 1 MB of video memory.
#include "game/gpu/vram_lib.h"

#include <algorithm>
#include <cstring>

#include "game/gpu/palette_tint.h"
#include "game/platform/display.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/video_memory.h"
#include "runtime/guest_mem.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

u8 g_display_enabled = 0;  // nothing reads it; kept as the game keeps it

// A rectangle record as its routine sees it: negative sizes count as 0.
struct rect_view {
  i64 x, y, w, h;
};

rect_view read_rect(u32 rect) {
  if (!guest_span_ok(rect, sizeof(vram_rect))) return {0, 0, 0, 0};
  const vram_rect r = guest_read<vram_rect>(rect);
  return {r.x, r.y, std::max<i64>(0, r.width), std::max<i64>(0, r.height)};
}

// The byte offset of pixel index i (y x 1024 + x) when it lies inside video memory, else -1.
i64 pixel_offset(i64 index) { return index >= 0 && index < kVramBytes / 2 ? index * 2 : -1; }

}  // namespace

u32 vram_reset(u32) {
  tov_graphics_native_operation(kVramResetEntry);
  tov_graphics_cpu_access();
  const u32 v = video_memory_pointer;
  if (v && guest_span_ok(v, kVramBytes)) guest_fill(v, 0, kVramBytes);
  raster_tint_cache_clear();
  colour_modulation_table_build(guest_host(colour_modulation_table.addr));
  return 1;
}
RECOMP_CDECL(kVramResetEntry, vram_reset);

u32 vram_fill_rect(u32 rect, u32 red, u32 green, u32 blue) {
  if (const u32 done = tov_graphics_native_operation(kVramFillRectEntry, rect, red, green, blue)) return done;
  tov_graphics_cpu_access();
  const u32 v = video_memory_pointer;
  if (!v || !guest_span_ok(v, kVramBytes)) return 0;
  const rect_view r = read_rect(rect);
  const u16 colour = vram_flat_colour(red, green, blue);
  u8* vram = guest_host(v);
  for (i64 row = 0; row < r.h; ++row) {
    const i64 first = (r.y + row) * kVramWidth + r.x;
    // The part of the row that lies inside video memory; rows run on across line ends.
    const i64 a = std::max<i64>(first, 0), b = std::min<i64>(first + r.w, kVramBytes / 2);
    for (i64 i = a; i < b; ++i) std::memcpy(vram + pixel_offset(i), &colour, 2);
  }
  return 0;
}
RECOMP_CDECL(kVramFillRectEntry, vram_fill_rect);

u32 vram_wait_idle(u32) { return 0; }

u32 vram_texture_page_word(u32 depth, u32 semi_mode, u32 x, u32 y) {
  return ((depth & 3) << 7) | ((semi_mode & 3) << 5) | ((y & 0x100) >> 4) | ((x >> 6) & 15);
}

u32 vram_upload_rect(u32 rect, u32 pixels) {
  if (const u32 done = tov_graphics_native_operation(kVramUploadRectEntry, rect, pixels)) return done;
  tov_graphics_atlas_access(rect);
  const u32 v = video_memory_pointer;
  if (!v || !guest_span_ok(v, kVramBytes)) return 0;
  const rect_view r = read_rect(rect);
  if (r.w == 0 || r.h == 0) return 0;
  const u64 bytes = static_cast<u64>(r.w) * static_cast<u64>(r.h) * 2;
  if (bytes > 0xFFFFFFFFu || !guest_span_ok(pixels, static_cast<u32>(bytes))) return 0;
  u8* vram = guest_host(v);
  const u8* src = guest_host(pixels);
  for (i64 row = 0; row < r.h; ++row, src += 2 * r.w) {
    const i64 first = (r.y + row) * kVramWidth + r.x;
    const i64 a = std::max<i64>(first, 0), b = std::min<i64>(first + r.w, kVramBytes / 2);
    if (a < b) std::memmove(vram + pixel_offset(a), src + 2 * (a - first), static_cast<size_t>(2 * (b - a)));
  }
  return 0;
}
RECOMP_CDECL(kVramUploadRectEntry, vram_upload_rect);

u32 display_settings_init(u32 record, u32 x, u32 y, u32 w, u32 h) {
  display_settings s = {};
  s.x = static_cast<u16>(x & 0x3FF);
  s.y = static_cast<u16>(y & 0x1FF);
  s.width = static_cast<u16>(w);
  s.height = static_cast<u16>(h);
  s.second_width = 256;
  s.second_height = 240;
  guest_write(record, s);
  return record;
}

u32 draw_settings_init(u32 record, u32 x, u32 y, u32 w, u32 h) {
  draw_settings s = {};
  s.x = s.origin_x = static_cast<u16>(x & 0x3FF);
  s.y = s.origin_y = static_cast<u16>(y & 0x1FF);
  s.width = static_cast<u16>(w);
  s.height = static_cast<u16>(h);
  s.page = static_cast<u16>(vram_texture_page_word(0, 0, 640, 0));
  s.flag_a = 1;
  s.flag_b = 1;
  guest_write(record, s);
  return record;
}

u32 display_settings_apply(u32 record) {
  raster_tint_cache_clear();
  display_flush();
  return record;
}

u32 draw_settings_apply(u32 record) { return record; }

void screen_set_visible(u32 flag) { g_display_enabled = static_cast<u8>(flag); }

u32 packet_set_draw_mode(u32 packet, u32 flag_a, u32 flag_b, u32 page) {
  wr32(packet + 4, draw_mode_word(flag_a, flag_b, page));
  return page & 0x1FF;
}

u32 graphics_lib_init(u32) { return 1; }

static void vram_lib_reset() { g_display_enabled = 0; }
TOV_ON_RESET(vram_lib_reset);
