// Small worlds for rasterizer tests: an exact-size video memory and modulation table on the
// host heap (the sanitizers see any stray read), packet builders and draw states.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_packet.h"
#include "graphics/raster.h"
#include "graphics/video_memory.h"

namespace raster_test {

struct world {
  u8* vram = static_cast<u8*>(std::calloc(1, kVramBytes));
  u8* table = static_cast<u8*>(std::malloc(kModulationTableBytes));
  world() { colour_modulation_table_build(table); }
  ~world() {
    std::free(vram);
    std::free(table);
  }
  world(const world&) = delete;
  world& operator=(const world&) = delete;

  void put16(u32 offset, u16 v) {
    vram[offset & kVramWordMask] = static_cast<u8>(v);
    vram[(offset & kVramWordMask) + 1] = static_cast<u8>(v >> 8);
  }
  // Pixel (x, y) of video memory.
  void pixel(u32 x, u32 y, u16 v) { put16(y * kVramLineBytes + x * 2, v); }
  void palette(u32 word, const std::vector<u16>& entries) {
    for (size_t i = 0; i < entries.size(); ++i)
      put16(word * 32 + static_cast<u32>(i) * 2, static_cast<u16>(entries[i]));
  }

  // A world screen of display area 0 with the guest's full clip.
  tov_raster_state state(u32 page = 0, u32 kind = kScreenWorld) const {
    tov_raster_state s = {};
    s.video_memory = vram;
    s.modulation_table = table;
    s.page = page;
    s.clip_x0 = 0;
    s.clip_x1 = 320;
    s.clip_y0 = 0;
    s.clip_y1 = 240;
    s.screen_kind = kind;
    return s;
  }
};

// Packet bytes; kept as a byte array so that packets can be built at any size and mutated.
struct packet {
  std::vector<u8> bytes;
  const display_packet* get() const { return reinterpret_cast<const display_packet*>(bytes.data()); }
};

inline packet make(const void* rec, size_t n) {
  packet p;
  p.bytes.assign(static_cast<const u8*>(rec), static_cast<const u8*>(rec) + n);
  p.bytes.resize(40);  // room for the largest kind, so a wrong code reads nothing foreign
  return p;
}

inline display_packet head(u8 code, u8 r, u8 g, u8 b) { return {kChainEnd, r, g, b, code}; }

inline packet sprite(int x, int y, int u, int v, int w, int h, u16 clut = 0, u8 r = 128, u8 g = 128,
                     u8 b = 128, bool semi = false) {
  sprite_packet s = {};
  s.head = head(semi ? kPacketSprite | kPacketSemi : kPacketSprite, r, g, b);
  s.x = static_cast<i16>(x);
  s.y = static_cast<i16>(y);
  s.u = static_cast<u8>(u);
  s.v = static_cast<u8>(v);
  s.palette = clut;
  s.width = static_cast<i16>(w);
  s.height = static_cast<i16>(h);
  return make(&s, sizeof s);
}

inline packet rect(int x, int y, int w, int h, u8 r, u8 g, u8 b, bool semi = false) {
  rect_packet s = {};
  s.head = head(semi ? kPacketRect | kPacketSemi : kPacketRect, r, g, b);
  s.x = static_cast<i16>(x);
  s.y = static_cast<i16>(y);
  s.width = static_cast<i16>(w);
  s.height = static_cast<i16>(h);
  return make(&s, sizeof s);
}

inline packet square(u8 kind, int x, int y, u8 r, u8 g, u8 b, bool semi = false) {
  square_packet s = {};
  s.head = head(semi ? kind | kPacketSemi : kind, r, g, b);
  s.x = static_cast<i16>(x);
  s.y = static_cast<i16>(y);
  return make(&s, sizeof s);
}

struct corner {
  int x, y, u, v;
};

inline packet quad(const corner (&c)[4], u16 page, u16 clut = 0, u8 r = 128, u8 g = 128, u8 b = 128,
                   bool semi = false) {
  quad_packet q = {};
  q.head = head(semi ? kPacketQuad | kPacketSemi : kPacketQuad, r, g, b);
  q.x0 = static_cast<i16>(c[0].x), q.y0 = static_cast<i16>(c[0].y), q.u0 = static_cast<u8>(c[0].u),
  q.v0 = static_cast<u8>(c[0].v);
  q.x1 = static_cast<i16>(c[1].x), q.y1 = static_cast<i16>(c[1].y), q.u1 = static_cast<u8>(c[1].u),
  q.v1 = static_cast<u8>(c[1].v);
  q.x2 = static_cast<i16>(c[2].x), q.y2 = static_cast<i16>(c[2].y), q.u2 = static_cast<u8>(c[2].u),
  q.v2 = static_cast<u8>(c[2].v);
  q.x3 = static_cast<i16>(c[3].x), q.y3 = static_cast<i16>(c[3].y), q.u3 = static_cast<u8>(c[3].u),
  q.v3 = static_cast<u8>(c[3].v);
  q.palette = clut;
  q.page = page;
  return make(&q, sizeof q);
}

// Page words: x in 64-pixel steps, y 0 or 1 (line 256), depth 0..3.
constexpr u16 page_word(u32 px, u32 py, u32 depth) {
  return static_cast<u16>((px & 15) | (py & 1) << 4 | depth << 7);
}

inline std::string hex(u16 v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%04X", v);
  return b;
}

// Two pictures of one width, pixel for pixel; the first difference is reported.
inline ::testing::AssertionResult same_pictures(const std::vector<u16>& got, const std::vector<u16>& want,
                                                int width) {
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i])
      return ::testing::AssertionFailure() << "pixel (" << i % width << ", " << i / width << "): got "
                                           << hex(got[i]) << ", want " << hex(want[i]);
  return ::testing::AssertionSuccess();
}

struct target_ptr {
  tov_raster_target* t;
  explicit target_ptr(int w, int h) : t(tov_raster_create(w, h)) {}
  ~target_ptr() { tov_raster_destroy(t); }
  target_ptr(const target_ptr&) = delete;
  target_ptr& operator=(const target_ptr&) = delete;
  tov_raster_target* operator->() const { return t; }
  u16 at(int x, int y) const { return tov_raster_pixels(t)[static_cast<size_t>(y) * t->width + x]; }
};

}  // namespace raster_test
