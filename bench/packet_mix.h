// The packet mix of one frame (a background fill, a layer of 4-bit and 15-bit tile sprites,
// 8-bit sprites, flat and semi-transparent rectangles, scaled and turned textured quads),
// covering the target about three times, and a frame that draws it into a raster target.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/display_packet.h"
#include "graphics/raster.h"
#include "graphics/video_memory.h"

namespace bench_mix {

// packets[i] is drawn with pages[i], so add appends to both together. covered sums the areas
// callers pass in, including parts that fall outside the target.
struct packet_mix {
  std::vector<std::vector<u8>> packets;
  std::vector<u32> pages;  // the draw-mode page of each packet
  long covered = 0;        // pixels drawn, counting overlaps
};

template <class T>
void add(packet_mix& m, const T& rec, u32 page, long area) {
  const u8* b = reinterpret_cast<const u8*>(&rec);
  m.packets.emplace_back(b, b + sizeof rec);
  // Zero bytes pad a shorter record to 40 bytes; a record longer than that would lose its tail
  // here.
  m.packets.back().resize(40);
  m.pages.push_back(page);
  m.covered += area;
}

inline sprite_packet sprite(int x, int y, int w, int h, u16 clut) {
  sprite_packet s = {};
  s.head = {kChainEnd, 128, 128, 128, kPacketSprite};
  s.x = static_cast<i16>(x), s.y = static_cast<i16>(y), s.width = static_cast<i16>(w),
  s.height = static_cast<i16>(h);
  s.palette = clut;
  return s;
}

inline packet_mix make_mix(int width, int height) {
  packet_mix m;
  // The shifts bind tighter than the ors: direct is 2 | 256 = 258 and eight is 4 | 128 = 132.
  const u32 four = 0, direct = 2 | 2 << 7, eight = 4 | 1 << 7;
  const u16 clut16 = vram_palette_word(0, 300), clut256 = vram_palette_word(256, 301);
  rect_packet bg = {{kChainEnd, 20, 40, 90, kPacketRect}, 0, 0, 320, 240};  // fill of the whole target
  add(m, bg, 0, static_cast<long>(width) * height);
  // Tile layer: 32x32 sprites over the whole view, alternating depths.
  for (int y = 0; y < height; y += 32)
    for (int x = 0; x < width; x += 32) {
      // x and y are multiples of 32, so this gives a checkerboard: (32, 0) yields 1 and takes
      // direct, (32, 32) yields 2 and takes four.
      const bool d15 = ((x + y) / 32) & 1;
      add(m, sprite(x, y + 8, 32, 32, clut16), d15 ? direct : four, 32L * 32);
    }
  // The fixed seed repeats the same mix on each run of one build, which keeps timings comparable.
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // For 320x240 the goal is 230400. The fill adds 76800 and the 80 tiles 81920, so random packets
  // supply the last 71680, overshooting by less than one packet.
  const long goal = 3L * width * height;
  while (m.covered < goal) {
    const int x = pick(-32, width), y = pick(-32, height) + 8;
    switch (pick(0, 3)) {
      case 0:
        add(m, sprite(x, y, 64, 64, clut256), eight, 64L * 64);
        break;
      case 1: {
        // Braced initialisers are evaluated left to right, so the two picks inside keep a fixed
        // order in the random sequence.
        rect_packet r = {
            {kChainEnd, static_cast<u8>(pick(0, 255)), 100, 200, static_cast<u8>(pick(0, 1) ? 0x60 : 0x62)},
            static_cast<i16>(x),
            static_cast<i16>(y),
            96,
            48};
        add(m, r, 0, 96L * 48);
        break;
      }
      case 2: {  // 64 texels drawn over 128x128
        quad_packet q = {};
        q.head = {kChainEnd, 128, 128, 128, kPacketQuad};
        // Corners run top left, top right, bottom left, bottom right; the texture coordinates
        // below follow the same order.
        q.x0 = q.x2 = static_cast<i16>(x), q.x1 = q.x3 = static_cast<i16>(x + 128);
        q.y0 = q.y1 = static_cast<i16>(y), q.y2 = q.y3 = static_cast<i16>(y + 128);
        q.u1 = q.u3 = 64, q.v2 = q.v3 = 64;
        // A quad carries its own page word, hence the 0 passed to add.
        q.page = static_cast<u16>(eight), q.palette = clut256;
        add(m, q, 0, 128L * 128);
        break;
      }
      default: {  // a 96x96 picture turned by 30 degrees
        quad_packet q = {};
        q.head = {kChainEnd, 128, 128, 128, kPacketQuad};
        // The half side of 48 gives c of about 41.57 and s of about 24. With x = y = 0, corner 0
        // lands at (30.43, -17.57), which the casts truncate to (30, -17).
        const double c = std::cos(0.5236) * 48, s = std::sin(0.5236) * 48;
        const double corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        i16 xs[4], ys[4];
        for (int k = 0; k < 4; ++k) {
          xs[k] = static_cast<i16>(x + 48 + corners[k][0] * c - corners[k][1] * s);
          ys[k] = static_cast<i16>(y + 48 + corners[k][0] * s + corners[k][1] * c);
        }
        q.x0 = xs[0], q.y0 = ys[0], q.x1 = xs[1], q.y1 = ys[1], q.x2 = xs[2], q.y2 = ys[2], q.x3 = xs[3],
        q.y3 = ys[3];
        q.u1 = q.u3 = 96, q.v2 = q.v3 = 96;
        q.page = static_cast<u16>(direct);
        add(m, q, 0, 96L * 96);
      }
    }
  }
  return m;
}

struct frame {
  u8* vram = static_cast<u8*>(std::malloc(kVramBytes));
  u8 table[kModulationTableBytes];
  packet_mix mix;
  tov_raster_target* target;
  frame(int width, int height) : mix(make_mix(width, height)), target(tov_raster_create(width, height)) {
    std::mt19937 rng(1);
    // About one byte in sixteen is forced to 0; the others take a second draw from the generator.
    for (u32 i = 0; i < kVramBytes; ++i) vram[i] = (rng() & 15) ? static_cast<u8>(rng()) : 0;
    colour_modulation_table_build(table);
  }
  ~frame() {
    tov_raster_destroy(target);
    std::free(vram);
  }
  void draw() {
    tov_raster_state st = {};
    st.video_memory = vram;
    st.modulation_table = table;
    st.clip_x1 = 320;
    st.clip_y1 = 240;
    // Packets overlap, so their order decides the picture: the background has to stay first.
    for (size_t i = 0; i < mix.packets.size(); ++i) {
      st.page = mix.pages[i];
      tov_raster_packet(target, reinterpret_cast<const display_packet*>(mix.packets[i].data()), &st);
    }
  }
};

}  // namespace bench_mix
