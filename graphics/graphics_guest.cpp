// The graphics hooks every frame passes through: the chain's begin and end, each packet, the
// flip, the video-memory routines' offers and the display-surface functions; and keeping the
// two raster targets in step with the display areas of the guest's video memory.
#include "graphics/graphics_guest.h"

#include <algorithm>
#include <cstring>

#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest_state.h"
#include "graphics/video_memory.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/reset.h"

// Carries a frame from packet chain to screen through two raster targets that mirror two display
// areas of guest video memory. Begin-frame brings the targets up to date, draw-packet turns one
// guest packet plus the current clip, page and range state into a raster call on one target,
// end-frame settles which side holds the newest pixels, and the flush presents. CPU work on video
// memory is tested against the display zones, because those bytes may be newer in the targets. The
// functions share g_gg, whose empty braces keep the default frame shade of 255.
gg_state g_gg = {};

namespace {

// Display areas: the visible 320x224 pictures at lines 8 and 248 of video memory.
constexpr u32 kArea0Offset = 0x4000;   // line 8
constexpr u32 kArea1Offset = 0x7C000;  // line 248
constexpr u32 kAreaTop[2] = {8, 248};
constexpr u32 kAreaRows = 224;
constexpr u32 kAreaRowBytes = 640;
constexpr u32 kLineBytes = kVramLineBytes;

u8* vram_host() {
  const u32 v = video_memory_pointer;
  return v ? guest_host(v) : nullptr;
}

u16* area(u8* vram, u32 offset) { return reinterpret_cast<u16*>(vram + offset); }

// True when a video-memory line and a byte range within it (c0 < c1 <= 2048) touch a zone.
bool line_in_zone(u32 line, u32 c0) {
  return c0 < kAreaRowBytes && ((line >= 8 && line < 232) || (line >= 248 && line < 472));
}

// True when any byte of [offset, offset + bytes) (wrapping at 1 MB) lies in a display zone.
bool run_in_zone(u32 offset, u32 bytes) {
  offset &= kVramByteMask;
  bytes = std::min(bytes, kVramBytes);
  while (bytes > 0) {
    const u32 line = offset / kLineBytes, c0 = offset % kLineBytes;
    const u32 n = std::min(bytes, kLineBytes - c0);
    if (line_in_zone(line, c0)) return true;
    bytes -= n;
    offset = (offset + n) & kVramByteMask;
  }
  return false;
}

void set_page(u32 word) {
  const u32 v = video_memory_pointer;
  raster_page_base = v + vram_page_offset(word);
  raster_page_depth = static_cast<u8>(vram_page_depth(word));
}

// The page word of the current texture page state.
u32 current_page() {
  const u32 off = raster_page_base - video_memory_pointer;
  // Rebuilds the word from the stored address: offset 0x80180 with depth 1 gives 0x80 for the
  // depth, 3 from bits 7 to 10 of the offset and 16 for the lower half, 0x93 in total.
  return (raster_page_depth & 3u) << 7 | ((off >> 7) & 15) | ((off & 0x80000) ? 16u : 0u);
}

// Whether the texels or palette a textured packet reads touch a display zone.
bool packet_samples_zone(u32 p) {
  const u8 kind = packet_kind(rd8(p + 7));
  u32 u_lo, u_hi, v_lo, v_hi, page, clut;
  if (kind == kPacketQuad) {
    const quad_packet q = guest_read<quad_packet>(p);
    // A byte cannot hold 256, so a right or bottom edge stored as 0 stands for 256; for a left or
    // top edge 0 is simply 0.
    auto wide = [](u8 t) -> i32 { return t ? t : 256; };
    const i32 us[4] = {q.u0, wide(q.u1), q.u2, wide(q.u3)};
    const i32 vs[4] = {q.v0, q.v1, wide(q.v2), wide(q.v3)};
    u_lo = static_cast<u32>(std::max(0, *std::min_element(us, us + 4) - 2));
    u_hi = static_cast<u32>(std::min(256, *std::max_element(us, us + 4) + 2));
    v_lo = static_cast<u32>(std::max(0, *std::min_element(vs, vs + 4) - 2));
    v_hi = static_cast<u32>(std::min(256, *std::max_element(vs, vs + 4) + 2));
    page = q.page;
    clut = q.palette;
  } else if (kind == kPacketSprite) {
    const sprite_packet s = guest_read<sprite_packet>(p);
    if (s.width <= 0 || s.height <= 0) return false;
    u_lo = s.u;
    v_lo = s.v;
    u_hi = std::min<u32>(u_lo + static_cast<u32>(s.width), u_lo + 256);
    v_hi = std::min<u32>(v_lo + static_cast<u32>(s.height), v_lo + 256);
    // A sprite carries no page word; it uses the page left by the last draw-mode packet or quad,
    // so the page state must be current before this call.
    page = current_page();
    clut = s.palette;
  } else {
    return false;
  }
  const u32 depth = vram_page_depth(page);
  if (depth == kDepthNone) return false;
  u32 b0 = u_lo, b1 = u_hi;
  // Two texels share a byte, so the start rounds down and the end up: texels 3 to 5 (u_hi is 6)
  // lie in bytes 1 and 2. At 8 bits the texel index already is the byte index.
  if (depth == kDepth4) {
    b0 = u_lo / 2;
    b1 = (u_hi + 1) / 2;
  } else if (depth == kDepth15) {
    b0 = 2 * u_lo;
    b1 = 2 * u_hi;
  }
  const u32 base = vram_page_offset(page);
  for (u32 v = v_lo; v < v_hi; ++v)
    if (run_in_zone(base + (v & 255) * kLineBytes + b0, b1 - b0)) return true;
  if (depth == kDepth4 || depth == kDepth8)
    return run_in_zone((clut << 5) & 0xFFFE0, depth == kDepth4 ? 32 : 512);
  return false;
}

void export_targets(u8* vram) {
  tov_raster_export(g_gg.targets[0], area(vram, kArea0Offset), kLineBytes);
  tov_raster_export(g_gg.targets[1], area(vram, kArea1Offset), kLineBytes);
}

// Copies the visible rows of area 1 over area 0 (the pause picture on the CPU).
void copy_pause_rows(u8* vram) {
  for (u32 r = 0; r < kAreaRows; ++r)
    std::memcpy(vram + kArea0Offset + r * kLineBytes, vram + kArea1Offset + r * kLineBytes, kAreaRowBytes);
}

// Chooses the screen kind of packet p and, for a HUD packet, fills in its scale and position in
// st. A HUD range wins over a backdrop range, since its loop runs last and returns at once.
u32 packet_range_state(u32 p, tov_raster_state* st) {
  u32 kind = st->screen_kind;
  // fixed_level is what gg_fixed_screen last latched, so that call must come first, as in
  // tov_graphics_draw_packet. Transitions and level 'B' keep the plain fixed kind for their
  // backdrops.
  if (kind == kScreenFixed && !g_gg.transition_active && g_gg.fixed_level != 'B') {
    for (u32 i = 0; i < g_gg.backdrops.count; ++i) {
      const tov_backdrop_range& r = g_gg.backdrops.items[i];
      if (gg_range_holds(r.start, r.end, p)) {
        kind = kScreenBackdrop;
        break;
      }
    }
  }
  for (u32 i = 0; i < g_gg.hud_ranges.count; ++i) {
    const tov_hud_range& r = g_gg.hud_ranges.items[i];
    if (gg_range_holds(r.start, r.end, p)) {
      st->hud_scale = r.scale;
      st->hud_x = r.x;
      return kScreenWorld;
    }
  }
  return kind;
}

// The rectangle record of a routine's first argument, checked; fatal when it is invalid.
struct atlas_rect {
  i32 x, y, w, h;
};

// Reads four signed 16-bit values and holds the last pixel inside 512 lines of 1024. A row may run
// past the end of its line: at y 510 and height 1, x + w may reach 2048, while at y 511 the limit
// is 1024.
atlas_rect read_atlas_rect(u32 routine, u32 rect) {
  if (!guest_span_ok(rect, 8)) hle_fatal("invalid GPU atlas rectangle record at 0x%08X", rect);
  const atlas_rect r = {static_cast<i16>(rd16(rect)), static_cast<i16>(rd16(rect + 2)),
                        static_cast<i16>(rd16(rect + 4)), static_cast<i16>(rd16(rect + 6))};
  // The bound holds for an empty rectangle too: only one inside video memory is done at once.
  if (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 ||
      static_cast<i64>(r.y + r.h - 1) * 1024 + r.x + r.w > 0x80000)
    hle_fatal("invalid GPU atlas rectangle at 0x%08X: %d,%d %dx%d", routine, r.x, r.y, r.w, r.h);
  return r;
}

bool rect_in_zone(const atlas_rect& r) {
  for (i32 row = 0; row < r.h; ++row)
    if (run_in_zone(static_cast<u32>((r.y + row) * 2048 + r.x * 2), static_cast<u32>(2 * r.w))) return true;
  return false;
}

// The device learns that the rectangle's bytes change.
void tell_device(const atlas_rect& r, u8* vram) {
  // Needs a native backend, which holds here because tov_graphics_native_operation returns early
  // unless the output is GPU-owned. Target 0's backend serves both targets.
  const tov_packet_gpu_native_ops* n = g_gg.targets[0]->ops->native;
  const u32 start = static_cast<u32>(r.y * 2048 + r.x * 2);
  if (n->atlas_write_rect) {
    n->atlas_write_rect(vram, start, kLineBytes, static_cast<u32>(2 * r.w), static_cast<u32>(r.h));
  } else if (n->atlas_write) {
    for (i32 row = 0; row < r.h; ++row)
      n->atlas_write(vram, start + static_cast<u32>(row) * kLineBytes, static_cast<u32>(2 * r.w));
  }
}

// Writes a fill or an upload of a rectangle that touches the display zones: bytes outside the
// zones into video memory, the parts inside them into the targets. The linear pixel index
// continues across line ends, so each row is walked in pieces that stay on one line.
void rect_operation_on_zones(const atlas_rect& r, u8* vram, const u16* source, u16 fill, u32 fill_rgb) {
  for (i32 row = 0; row < r.h; ++row) {
    u32 index = static_cast<u32>((r.y + row) * 1024 + r.x);
    i32 done = 0;
    while (done < r.w) {
      const u32 line = index / 1024, x = index % 1024;
      const i32 n = std::min<i32>(r.w - done, static_cast<i32>(1024 - x));
      const u16* src = source ? source + static_cast<size_t>(row) * r.w + done : nullptr;
      // Outside the zones: video memory.
      for (i32 i = 0; i < n; ++i) {
        const u32 px = x + static_cast<u32>(i);
        // Tested pixel by pixel because a piece can straddle column 320: x 300 with width 40 puts
        // 20 pixels in the target and 20 here.
        if (line_in_zone(line, px * 2)) continue;
        u16* d = reinterpret_cast<u16*>(vram + (line * kLineBytes + px * 2));
        *d = src ? src[i] : fill;
      }
      // Inside: the area's target, one row at a time, row = line - area top.
      for (int a = 0; a < 2; ++a) {
        if (line < kAreaTop[a] || line >= kAreaTop[a] + kAreaRows || x >= 320) continue;
        const i32 w = std::min<i32>(n, static_cast<i32>(320 - x));
        const int trow = static_cast<int>(line - kAreaTop[a]);
        if (src)
          tov_raster_blit(g_gg.targets[a], static_cast<int>(x), trow, w, 1, src, 2 * r.w, -1);
        else
          tov_raster_fill(g_gg.targets[a], static_cast<int>(x), trow, w, 1, fill_rgb);
      }
      done += n;
      index += static_cast<u32>(n);
    }
  }
}

// The rectangle routines on GPU-owned output; any other routine may work only outside the
// display zones.
u32 rect_operation(u32 routine, u32 rect, u32 arg1, u32 red, u32 green, u32 blue) {
  const atlas_rect r = read_atlas_rect(routine, rect);
  // Answering 1 makes the guest skip its routine, so the success value in g_eax has to be set
  // here; the other paths of this function that return 1 do the same.
  if (r.w == 0 || r.h == 0) {
    g_eax = 1;
    return 1;
  }
  u8* vram = vram_host();
  const bool upload = routine == kVramUploadRectEntry, fill = routine == kVramFillRectEntry;
  const u32 source_bytes = static_cast<u32>(r.w) * static_cast<u32>(r.h) * 2;
  if (upload && !guest_span_ok(arg1, source_bytes))
    hle_fatal("atlas upload source 0x%08X out of guest memory", arg1);
  const u16* source = upload ? reinterpret_cast<const u16*>(guest_host(arg1)) : nullptr;
  // Away from the display zones video memory holds the real bytes. An upload that changes nothing
  // ends here without disturbing the device; otherwise the device is told first and the guest
  // routine then does the writing.
  if (!rect_in_zone(r)) {
    if (upload) {
      bool same = true;
      for (i32 row = 0; row < r.h && same; ++row)
        same = std::memcmp(vram + (r.y + row) * 2048 + r.x * 2, source + static_cast<size_t>(row) * r.w,
                           2 * static_cast<size_t>(r.w)) == 0;
      if (same) {
        g_eax = 1;
        return 1;
      }
    }
    tell_device(r, vram);
    return 0;
  }
  if (!upload && !fill) hle_fatal("unknown GPU framebuffer operation 0x%08X", routine);
  tell_device(r, vram);
  if (upload) {
    // Unsigned, so a source below video memory wraps to a huge offset and fails the size test. A
    // source inside a display zone is refused because its pixels live on the device, not in guest
    // memory.
    const u32 src_off = arg1 - video_memory_pointer;
    if (src_off < kVramBytes && run_in_zone(src_off, std::min(source_bytes, kVramBytes - src_off)))
      hle_fatal("CPU source references GPU-owned picture in atlas upload");
  }
  const u16 colour = vram_flat_colour(red, green, blue);
  const u32 rgb = (red & 255) | (green & 255) << 8 | (blue & 255) << 16;
  rect_operation_on_zones(r, vram, source, colour, rgb);
  g_eax = 1;
  return 1;
}

}  // namespace

// --- shared helpers ------------------------------------------------------------------------

u32 gg_scene() { return level_record; }

u32 gg_scene_map(u32 scene) { return scene && guest_span_ok(scene + 4, 4) ? rd32(scene + 4) : 0; }

// Answers 1 for a fixed screen and latches the scene, map and level that made it one, so calling
// it changes state that packet_range_state reads. During a transition it answers 1 and leaves the
// latch alone.
int gg_fixed_screen() {
  if (g_gg.transition_active) return 1;
  const u32 code = level_id;
  const u32 scene = gg_scene();
  const u32 map = gg_scene_map(scene);
  if ((code >= '1' && code <= '7') || code == '?' || code == 'B' || code == 'D') {
    g_gg.fixed_scene = scene;
    g_gg.fixed_map = map;
    g_gg.fixed_level = code;
    return 1;
  }
  // The level code may move on while the same scene is still shown; the screen stays fixed until
  // the scene or its map changes. A map of 0 is not held this way.
  if (g_gg.fixed_map != 0 && scene == g_gg.fixed_scene && map == g_gg.fixed_map) return 1;
  g_gg.fixed_level = g_gg.fixed_map = g_gg.fixed_scene = 0;
  return scene != 0 && scene == intro_level_record.get() ? 1 : 0;
}

int gg_gpu_owned() { return tov_raster_gpu_owned(g_gg.targets[0]); }

void gg_rebind() {
  const u32 v = video_memory_pointer;
  if (g_gg.pictures_bound && g_gg.bound_atlas == v) return;
  const u8* host = v ? guest_host(v) : nullptr;
  tov_raster_bind(g_gg.targets[0], host, 0);
  tov_raster_bind(g_gg.targets[1], host, 1);
  g_gg.pictures_bound = 1;
  g_gg.bound_atlas = v;
}

void gg_synchronize(int remember) {
  if (gg_gpu_owned()) {
    gg_rebind();
    return;
  }
  u8* vram = vram_host();
  if (!g_gg.targets[0] || !vram) return;
  if (!remember && !g_gg.exclusive_gpu && gg_fixed_screen()) return;
  for (int a = 0; a < 2; ++a) {
    const u16* src = area(vram, a ? kArea1Offset : kArea0Offset);
    if (remember)
      tov_raster_remember(g_gg.targets[a], src, kLineBytes);
    else
      tov_raster_sync(g_gg.targets[a], src, kLineBytes);
  }
}

void gg_clear_targets() {
  for (tov_raster_target* t : g_gg.targets)
    if (t) tov_raster_clear(t);
}

bool gg_range_holds(u32 start, u32 end, u32 p) {
  if (start <= end) return p >= start && p < end;
  // One unsigned comparison checks both storage bounds. With storage 0x1000 to 0x1400 and a range
  // from 0x1300 to 0x1100, addresses 0x1380 and 0x1080 are inside, 0x1200 is not, and 0x1500 is
  // refused as outside the storage.
  const bool in_storage = g_gg.packet_storage && p - g_gg.packet_address < g_gg.packet_bytes;
  return in_storage && (p >= start || p < end);
}

void gg_renderer_fail() {
  std::fprintf(stderr, "[renderer] %s\n", tov_renderer_error());
  std::fflush(stderr);
  std::abort();
}

// --- the frame's road -----------------------------------------------------------------------

void tov_graphics_begin_frame() {
  const u32 scene = gg_scene();
  const u32 map = gg_scene_map(scene);
  const bool switching = display_switching != 0;
  const bool parked = pause_state == kPauseParked;
  // While the display is switching or the game is parked in pause, the scene is not recorded
  // either, so one that changed meanwhile still counts as a change on the first normal frame.
  if (g_gg.targets[0] && !switching && !parked) {
    if (gg_fixed_screen() && (scene != g_gg.frame_scene || map != g_gg.frame_map)) gg_clear_targets();
    g_gg.frame_scene = scene;
    g_gg.frame_map = map;
  }
  gg_synchronize(0);
  u8* vram = vram_host();
  if (title_return_lock != 0 && scene == intro_level_record.get() && !switching && !parked && vram) {
    if (!gg_gpu_owned()) {
      for (u32 r = 0; r < kAreaRows; ++r) std::memset(vram + kArea0Offset + r * kLineBytes, 0, kAreaRowBytes);
      if (g_gg.targets[0]) tov_raster_remember(g_gg.targets[0], area(vram, kArea0Offset), kLineBytes);
    }
    if (g_gg.targets[0]) tov_raster_clear(g_gg.targets[0]);
  }
}

u32 tov_graphics_draw_packet(u32 p) {
  u8* vram = vram_host();
  if (!g_gg.targets[0] || display_switching != 0 || !vram) return 0;
  const bool owned = gg_gpu_owned();
  if (owned) gg_rebind();
  const u8 code = rd8(p + 7);
  const u8 kind = packet_kind(code);
  // The game skips packets in this mode, so the texture page it would have set has to be tracked
  // here, for later sprites as well.
  if (g_gg.exclusive_gpu) {
    if (code == kPacketDrawMode) {
      set_page(rd32(p + 4) & 0x1FF);
      return 1;
    }
    if (kind == kPacketQuad) set_page(rd16(p + 22));
    // The packet would sample a picture that is newest in the targets, so they are written back to
    // video memory first. The sprite test reads the page state, so it must follow the page updates
    // above.
    if (!owned && (kind == kPacketQuad || kind == kPacketSprite) && packet_samples_zone(p))
      tov_graphics_cpu_access();
  }
  const raster_clip_record* clip = raster_clip_rect();
  tov_raster_state st = {};
  st.video_memory = vram;
  st.modulation_table = guest_host(colour_modulation_table.addr);
  st.page = current_page();
  st.clip_x0 = clip->left;
  st.clip_x1 = clip->right;
  st.clip_y0 = clip->top;
  st.clip_y1 = clip->bottom;
  st.area_y = clip->top >= 240 ? 240 : 0;
  st.screen_kind = static_cast<u32>(gg_fixed_screen());
  const gg_menu_clip& band = g_gg.menu_clip;
  if (band.active && gg_range_holds(band.start, band.end, p)) {
    // Band rows count from the picture's top, clip rows from 8 lines above it: y0 16 in the second
    // picture becomes 240 + 8 + 16 = 264. The band can narrow the clip, not widen it.
    st.clip_y0 = std::max<i32>(st.clip_y0, static_cast<i32>(st.area_y) + 8 + band.y0);
    st.clip_y1 = std::min<i32>(st.clip_y1, static_cast<i32>(st.area_y) + 8 + band.y1);
  }
  st.screen_kind = packet_range_state(p, &st);
  if (st.screen_kind == kScreenWorld && !st.hud_scale && g_gg.world_clip_active) {
    const u32 scene = gg_scene();
    if (g_gg.world_clip_scene == scene && g_gg.world_clip_map == gg_scene_map(scene)) {
      st.world_clip_on = 1;
      st.world_clip_x0 = g_gg.world_clip[0];
      st.world_clip_y0 = g_gg.world_clip[1];
      st.world_clip_x1 = g_gg.world_clip[2];
      st.world_clip_y1 = g_gg.world_clip[3];
    }
  }
  tov_raster_packet(g_gg.targets[st.area_y >= 240 ? 1 : 0],
                    reinterpret_cast<const display_packet*>(guest_host(p)), &st);
  return g_gg.exclusive_gpu ? 1 : 0;
}

void tov_graphics_end_frame() {
  u8* vram = vram_host();
  if (gg_gpu_owned()) {
    gg_rebind();
  } else if (g_gg.exclusive_gpu && vram && g_gg.targets[0]) {
    // Order matters: synchronizing takes in what the CPU wrote to the areas, and the export then
    // overwrites them. Reversed, those writes would be lost.
    gg_synchronize(0);
    export_targets(vram);
  } else if (!g_gg.exclusive_gpu) {
    // Software mode: the game draws the same packets into video memory itself, so the areas are
    // remembered rather than overwritten.
    gg_synchronize(1);
  }
  // HUD ranges and the menu band name packet addresses of this frame and must not match reused
  // addresses in the next; backdrop ranges stay.
  g_gg.hud_ranges.clear();
  g_gg.menu_clip.active = 0;
}

void tov_graphics_cpu_access() {
  if (gg_gpu_owned()) {
    gg_rebind();
    return;
  }
  u8* vram = vram_host();
  if (g_gg.exclusive_gpu && vram && g_gg.targets[0]) {
    gg_synchronize(0);
    export_targets(vram);
  }
}

void tov_graphics_atlas_access(u32 rect) {
  if (!g_gg.exclusive_gpu) return;
  if (!guest_span_ok(rect, 8)) return;
  const i32 x = static_cast<i16>(rd16(rect)), y = static_cast<i16>(rd16(rect + 2));
  const i32 w = static_cast<i16>(rd16(rect + 4)), h = static_cast<i16>(rd16(rect + 6));
  if (w < 0 || h < 0) {
    tov_graphics_cpu_access();
    return;
  }
  if (w == 0 || h == 0) return;
  for (i32 row = 0; row < h; ++row) {
    if (run_in_zone(static_cast<u32>((y + row) * 2048 + x * 2), static_cast<u32>(2 * w))) {
      tov_graphics_cpu_access();
      return;
    }
  }
}

int tov_graphics_gpu_owned() { return gg_gpu_owned(); }

void tov_graphics_movie(const u16* pixels, int width, int height, int pitch) {
  if (!gg_gpu_owned()) hle_fatal("movie frame on output that is not GPU-owned");
  tov_raster_movie(g_gg.targets[0], pixels, width, height, pitch);
}

void tov_graphics_flush() {
  const u32 shade = g_gg.hold_black ? 0 : g_gg.frame_shade;
  if (display_switching != 0) return;
  fps_frame_count = fps_frame_count + 1;
  const u32 base = video_memory_base;
  if (base == 0) return;
  const bool parked = pause_state == kPauseParked;
  tov_raster_target* t0 = g_gg.targets[0];
  if (gg_gpu_owned()) {
    tov_raster_target* picture = t0;
    if (parked) {
      tov_raster_copy(t0, g_gg.targets[1]);
      picture = g_gg.targets[1];
    }
    gg_menu_overlay(picture);
    // The darkening goes into a separate picture, made on first need; darkening the target itself
    // would add up from flip to flip. The overlay is drawn before this and so is shaded with the
    // rest.
    if (shade < 255) {
      if (!g_gg.shaded_picture) {
        tov_raster_target* s = tov_raster_create(g_gg.render_width, g_gg.render_height);
        if (!s || tov_raster_enable_gpu(s, t0->ops) != 0) {
          tov_raster_destroy(s);
          hle_fatal("cannot allocate shaded guest picture");
        }
        g_gg.shaded_picture = s;
      }
      tov_raster_copy_shaded(g_gg.shaded_picture, picture, static_cast<int>(shade));
      picture = g_gg.shaded_picture;
    }
    tov_raster_present(picture);
    return;
  }
  if (t0) {
    if (g_gg.exclusive_gpu)
      tov_graphics_cpu_access();
    else
      gg_synchronize(0);
    tov_raster_target* picture = t0;
    u8* vram = vram_host();
    if (parked) {
      tov_raster_copy(t0, g_gg.targets[1]);
      // Video memory gets the same pause rows and target 0 remembers them, which keeps the two in
      // agreement for the next synchronize.
      if (vram) {
        copy_pause_rows(vram);
        tov_raster_remember(t0, area(vram, kArea0Offset), kLineBytes);
      }
      picture = g_gg.targets[1];
    }
    gg_menu_overlay(picture);
    const u16* pixels = tov_raster_pixels(picture);
    if (tov_renderer_upload_bgr555_shaded(pixels, static_cast<u32>(picture->width),
                                          static_cast<u32>(picture->height),
                                          2 * static_cast<u32>(picture->width), shade) != 0)
      gg_renderer_fail();
    return;
  }
  // Without a target, the guest's own 320x224 picture is uploaded straight from video memory, and
  // the null picture makes the overlay write there too.
  u8* vram = guest_host(base);
  if (parked) copy_pause_rows(vram);
  gg_menu_overlay(nullptr);
  if (tov_renderer_upload_bgr555_shaded(reinterpret_cast<const u16*>(vram + kArea0Offset), 320, 224,
                                        kLineBytes, shade) != 0)
    gg_renderer_fail();
}

u32 tov_graphics_native_operation(u32 routine, u32 arg0, u32 arg1, u32 arg2, u32 arg3) {
  if (!gg_gpu_owned()) return 0;
  gg_rebind();
  tov_raster_target* t0 = g_gg.targets[0];
  switch (routine) {
    case kAppResumeGameEntry:
      tov_raster_clear(t0);
      return 1;
    case kDisplayClearFrameEntry:
      tov_raster_clear(t0);
      banner_on_screen = 0;
      return 1;
    case kSavePausePictureEntry:
      tov_raster_pause(g_gg.targets[1], t0, reinterpret_cast<const u16*>(guest_host(pause_banner_picture)));
      gg_synchronize(1);
      return 1;
    case kDrawBannerEntry: {
      const u16* banner = reinterpret_cast<const u16*>(guest_host(banner_picture));
      tov_raster_clear(t0);
      tov_raster_blit(t0, 80, 101, 160, 21, banner, 320, banner[0]);
      return 1;
    }
    case kVramResetEntry: {
      const tov_packet_gpu_native_ops* n = t0->ops->native;
      // The device is told that the full video memory changes and the targets are cleared, yet the
      // answer is 0, so the guest routine still runs on its own memory.
      if (n->atlas_write && vram_host()) n->atlas_write(vram_host(), 0, kVramBytes);
      gg_clear_targets();
      return 0;
    }
    case kVramUploadRectEntry:
      return rect_operation(routine, arg0, arg1, 0, 0, 0);
    case kVramFillRectEntry:
      return rect_operation(routine, arg0, 0, arg1, arg2, arg3);
    default:
      return rect_operation(routine, arg0, arg1, 0, 0, 0);
  }
}

// --- the display-surface functions --------------------------------------------------------------

u32 tov_graphics_format() { return kPixelFormat565; }

u32 tov_graphics_create() {
  display_surface = 0;
  created_pixel_format = kPixelFormat565;
  display_pixel_format = kPixelFormat565;
  return 1;
}

void tov_graphics_destroy() { display_surface = 0; }

u32 tov_graphics_resolution(u32 code, u32) {
  u32 w, h;
  if (code == 0 || code == 0x320240) {
    w = 320;
    h = 240;
  } else if (code == 0x640480) {
    w = 640;
    h = 480;
  } else {
    std::fprintf(stderr, "[renderer] unsupported original resolution 0x%X\n", code);
    return 0;
  }
  // A host render size takes precedence over the game's request: with 1280x720 set, code 0x320240
  // still gives 1280x720, though the code is stored as asked.
  const u32 rw = g_gg.render_width ? static_cast<u32>(g_gg.render_width) : w;
  const u32 rh = g_gg.render_height ? static_cast<u32>(g_gg.render_height) : h;
  if (tov_renderer_resize(rw, rh) != 0) gg_renderer_fail();
  display_resolution = code;
  display_pixel_format = kPixelFormat565;
  return 1;
}

void tov_graphics_forbidden() {
  std::fprintf(stderr, "[renderer] obsolete DirectDraw entry reached at 0x%08X\n", g_cur_func);
  std::fflush(stderr);
  std::abort();
}

// --- what the host reads ------------------------------------------------------------------------

tov_raster_target* tov_graphics_target(int index) {
  return index == 0 || index == 1 ? g_gg.targets[index] : nullptr;
}
int tov_graphics_render_width() { return g_gg.render_width; }
int tov_graphics_render_height() { return g_gg.render_height; }

void tov_graphics_packet_storage(u32* address, u32* bytes) {
  *address = g_gg.packet_storage ? g_gg.packet_address : 0;
  *bytes = g_gg.packet_storage ? g_gg.packet_bytes : 0;
}
