// A small world for the graphics hooks: a fake image holding the game's words and dispatch
// tables, a video memory in the guest heap, a chain builder in the game's packet block, the
// frames the renderer presents, and a recording native (GPU-owned) device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/sprite_set.h"
#include "game/gpu/chain.h"
#include "game/gpu/quad_raster.h"
#include "game/render/sprites.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/packet_gpu.h"
#include "graphics/raster.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "support/game_kit.h"
#include "support/packet_routing.h"

namespace frame_test {

// Sets up a guest world in which a test links packets into a chain starting at this word, draws
// them through the graphics hooks and inspects the outcome. Results can be read from video memory,
// from a raster target, from the last presented frame in g_presented, or from the calls logged in
// g_native. The two logs are globals because the observer and the device operations are plain
// functions; SetUp empties them for each test. add() grows the chain in the packet block, and
// TearDown shuts the graphics down before the base fixture goes.
constexpr u32 kHead = 0x467178;
constexpr u32 kArea0 = 0x4000, kArea1 = 0x7C000;

// The last frame the renderer presented.
struct presented {
  u32 width = 0, height = 0, count = 0;
  std::vector<u16> pixels;  // RGB565, no padding
};
inline presented g_presented;
inline void observe(const tov_renderer_framebuffer* fb) {
  g_presented.count++;
  g_presented.width = fb->width;
  g_presented.height = fb->height;
  // Zeroed first, so a frame without pixels reads as black instead of keeping the previous
  // picture.
  g_presented.pixels.assign(static_cast<size_t>(fb->width) * fb->height, 0);
  if (!fb->pixels) return;
  // pitch is in bytes and may exceed 2 * width; copying line by line drops the padding, so pixel
  // (x, y) is at y * width + x.
  for (u32 r = 0; r < fb->height; ++r)
    std::memcpy(&g_presented.pixels[r * fb->width], reinterpret_cast<const u8*>(fb->pixels) + r * fb->pitch,
                2 * fb->width);
}

// --- a recording native device -----------------------------------------------------------
struct native_log {
  std::vector<std::string> calls;
  // Keeps the order of the calls. The prefix is matched as text, so "atlas" also selects the
  // "atlas_rect" entries.
  std::vector<std::string> of(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};
inline native_log g_native;

// The arguments travel as long whatever the caller passes, so each conversion in f must be %ld or
// %lx. Unused ones are ignored, and longer text is cut at 159 characters.
inline std::string fmt(const char* f, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
  return buf;
}

// Created by rec_create and deleted by rec_destroy; no other operation here looks inside it.
struct rec_device {
  int w, h;
};
inline tov_packet_gpu_device rec_create(int w, int h, char*, size_t) { return new rec_device{w, h}; }
inline int rec_destroy(tov_packet_gpu_device d) {
  delete static_cast<rec_device*>(d);
  return 0;
}
// Upload, download, draw and movie succeed without a log entry, so tests that compare the whole
// log need not list them.
inline int rec_upload(tov_packet_gpu_device, const u16*, char*, size_t) { return 0; }
inline int rec_download(tov_packet_gpu_device, u16*, char*, size_t) { return 0; }
inline int rec_draw(tov_packet_gpu_device, const Span*, u64, const tov_packet_material*, char*, size_t) {
  return 0;
}
inline int rec_clear(tov_packet_gpu_device, char*, size_t) {
  g_native.calls.push_back("clear");
  return 0;
}
inline int rec_copy(tov_packet_gpu_device, tov_packet_gpu_device, int shade, char*, size_t) {
  g_native.calls.push_back(fmt("copy %ld", shade));
  return 0;
}
inline int rec_blit(tov_packet_gpu_device, int x, int y, int w, int h, const u16*, int, int key, char*,
                    size_t) {
  g_native.calls.push_back(fmt("blit %ld,%ld %ldx%ld key %ld", x, y, w, h, key));
  return 0;
}
inline int rec_present(tov_packet_gpu_device, char*, size_t) {
  g_native.calls.push_back("present");
  return 0;
}
inline void rec_bind(tov_packet_gpu_device, const u8* vram, int plane) {
  g_native.calls.push_back(fmt("bind %ld %ld", vram != nullptr, plane));
}
// Reads up to v[13], so the strip must hold at least 14 floats. The casts cut fractions, and the
// colour is logged in hex: pure red appears as "ff".
inline int rec_polygon(tov_packet_gpu_device, const float* v, int, int, int, int,
                       const tov_packet_material* m, char*, size_t) {
  // Fills arrive as flat rectangles: x0, y0 and x1, y1 of the strip's corners.
  g_native.calls.push_back(fmt("polygon %ld,%ld-%ld,%ld colour %lx", static_cast<long>(v[0]),
                               static_cast<long>(v[1]), static_cast<long>(v[12]), static_cast<long>(v[13]),
                               m->colour));
  return 0;
}
inline int rec_movie(tov_packet_gpu_device, const u16*, int, int, int, char*, size_t) { return 0; }
inline void rec_atlas_write(const u8*, u32 offset, u32 length) {
  g_native.calls.push_back(fmt("atlas %lx +%lx", offset, length));
}
inline void rec_atlas_rect(const u8*, u32 start, u32 stride, u32 row_bytes, u32 rows) {
  g_native.calls.push_back(fmt("atlas_rect %lx %ld %ldx%ld", start, stride, row_bytes, rows));
}
inline constexpr tov_packet_gpu_native_ops kRecNative = {rec_clear, rec_copy,      rec_blit,  rec_present,
                                                         rec_bind,  rec_polygon,   rec_movie, rec_atlas_write,
                                                         nullptr,   rec_atlas_rect};
inline constexpr tov_packet_gpu_ops kRecOps = {rec_create, rec_destroy, rec_upload, rec_download,
                                               rec_draw,   nullptr,     0,          &kRecNative};

// --- the world ------------------------------------------------------------------------------
class FrameTest : public tov_test::GameTest {
 protected:
  std::optional<tov_test::game_image> image;
  u32 vram = 0;
  u32 next = packet_block_start;

  void SetUp() override {
    GameTest::SetUp();
    // These globals outlive a test, so without this a count or a call from the previous test would
    // remain.
    g_presented = {};
    g_native = {};
    image.emplace();
    image->install();
    vram = hle_alloc_guest(kVramBytes);
    ASSERT_NE(vram, 0u);
    // Both words must name the same memory, since pixel() and vpixel() use vram directly while the
    // game's code goes through the words.
    video_memory_pointer = vram;
    video_memory_base = vram;
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    clip(0, 320, 0, 240);
    route_as_the_game();
    tov_renderer_observe(observe);
    ASSERT_EQ(tov_renderer_resize(320, 224), 0);
    wr32(kHead, kChainEnd);
    level_id = 1;  // a scrolling level
  }
  void TearDown() override {
    tov_graphics_shutdown();
    GameTest::TearDown();
  }
  static void clip(i32 x0, i32 x1, i32 y0, i32 y1) {
    const raster_clip_record c = {x0, x1, y0, y1, x1 - x0, y1 - y0};
    guest_write(kRasterClipRectAddr, c);
  }
  // The executable's tables as the game routes its codes.
  static void route_as_the_game() {
    tov_test::route_packets_as_the_game();
    // The texture row steps of the quads' rectangle path: a carry out of v's fraction moves one
    // line on (in bytes, and in 4-bit texels), none stays.
    texture_row_step_table.set(kRowStepCarry, static_cast<i32>(kVramLineBytes));
    texture_row_step_table.set(kRowStepPlain, 0);
    texture_row_step_table.set(kRowStepCarry4, static_cast<i32>(2 * kVramLineBytes));
    texture_row_step_table.set(kRowStepPlain4, 0);
  }
  // Appends a packet (its bytes from `rec`) to the chain whose tail is *tail.
  template <class T>
  u32 add(u32* tail, const T& rec) {
    // Takes the next free bytes of the packet block; there is no bound check, so a test must keep
    // its chain short enough.
    const u32 p = next;
    next += sizeof(T);
    guest_write(p, rec);
    // The link is the first word of every packet. It is set after the copy so that whatever link
    // rec carried is replaced, and only then does the old tail point here, which keeps the chain
    // ended at each step.
    wr32(p, kChainEnd);
    wr32(*tail, p);
    *tail = p;
    return p;
  }
  void pixel(u32 x, u32 y, u16 v) { wr16(vram + y * 2048 + x * 2, v); }
  u16 vpixel(u32 x, u32 y) const { return rd16(vram + y * 2048 + x * 2); }
  // The display area's 320x224 picture (BGR555).
  std::vector<u16> area_picture(u32 offset) const {
    std::vector<u16> out(320 * 224);
    for (u32 r = 0; r < 224; ++r) std::memcpy(&out[r * 320], guest_host(vram + offset + r * 2048), 640);
    return out;
  }
  static std::vector<u16> target_picture(int index) {
    // The target must already exist, because it is dereferenced at once. The result is a copy, so
    // later drawing does not change it.
    tov_raster_target* t = tov_graphics_target(index);
    const u16* p = tov_raster_pixels(t);
    return std::vector<u16>(p, p + static_cast<size_t>(t->width) * t->height);
  }
};

inline display_packet head_of(u8 code, u8 r = 128, u8 g = 128, u8 b = 128) {
  return {kChainEnd, r, g, b, code};
}

inline sprite_packet sprite(i16 x, i16 y, u8 u, u8 v, i16 w, i16 h, u16 clut, u8 code = kPacketSprite) {
  sprite_packet s = {};
  s.head = head_of(code);
  s.x = x;
  s.y = y;
  s.u = u;
  s.v = v;
  s.palette = clut;
  s.width = w;
  s.height = h;
  return s;
}

inline rect_packet rect(i16 x, i16 y, i16 w, i16 h, u8 r, u8 g, u8 b, u8 code = kPacketRect) {
  rect_packet p = {};
  p.head = head_of(code, r, g, b);
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  return p;
}

// Has no width or height: the size is part of the code, as in kPacketSquare1, kPacketSquare8 and
// kPacketSquare16.
inline square_packet square(u8 code, i16 x, i16 y, u8 r, u8 g, u8 b) {
  square_packet s = {};
  s.head = head_of(code, r, g, b);
  s.x = x;
  s.y = y;
  return s;
}

inline draw_mode_packet draw_mode(u32 page) { return {kChainEnd, draw_mode_word(0, 1, page), 0}; }

// A sprite set of one animation of one frame of one piece of the picture.
inline u32 one_frame_set(u32 picture) {
  // Builds the structure from the inside out, since each level stores the guest address of the one
  // below: set, animations, slots, frame, piece list, piece. A 0 after the single entry ends the
  // piece list and the slots.
  const u32 piece = hle_alloc_guest(20), list = hle_alloc_guest(8), frame = hle_alloc_guest(36);
  guest_write(piece, sprite_piece_drawn{0, 0, picture, 0, 0});
  wr32(list, piece);
  wr32(list + 4, 0);
  guest_fill(frame, 0, 36);
  wr32(frame + offsetof(sprite_frame, pieces), list);
  const u32 slots = hle_alloc_guest(8), anims = hle_alloc_guest(8), set = hle_alloc_guest(20);
  wr32(slots, frame);
  wr32(slots + 4, 0);
  wr32(anims, slots);
  guest_fill(set, 0, 20);
  wr32(set, anims);
  return set;
}

}  // namespace frame_test
