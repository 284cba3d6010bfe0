// The game's own rasterizers drawing into video memory, each beside a plain copy or fill of
// the same rows: an opaque 64x64 15-bit sprite, a 320x224 flat fill, a tinted 256x224 4-bit
// sprite and a turned 256x224 textured quad.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "game/gpu/quad_raster.h"
#include "game/gpu/sprite_raster.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"

namespace {

// Times the rasterizers on one guest world that the benchmarks share. A textured case gets it from
// the_world(), selects a page, writes a packet into the single packet buffer and then times
// repeated draws of it, so setup stays outside the loop. Page and packet keep what the previous
// benchmark left, so a textured case must set both itself. Pixels count as items, which puts a
// rasterizer's rate beside that of its copy or fill.
constexpr u32 kVram = 0x20000000;

struct world {
  u32 packet = 0;
  // Order matters: memory is initialised and both ranges are reserved before the tables, texels
  // and clip are written.
  world() {
    hle_mem_init();
    hle_vm_reserve(0x400000, 0x100000);
    hle_vm_reserve(kVram, kVramBytes);
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    video_memory_pointer = kVram;
    // Lines 256 on hold textures and palettes: every byte odd, so no texel is transparent.
    for (u32 i = 256 * kVramLineBytes; i < kVramBytes; ++i) wr8(kVram + i, static_cast<u8>(i * 7 | 1));
    const raster_clip_record clip = {0, 1024, 0, 256, 1024, 256};
    guest_write(kRasterClipRectAddr, clip);
    // Gives 2048, 0, 4096, 0 for entries 0 to 3.
    for (u32 i = 0; i < 4; ++i) texture_row_step_table.set(i, (i & 1) ? 0 : 2048 << (i >> 1));
    packet = hle_alloc_guest(64);
  }
  // The depth sits from bit 7 of the word: 16 | 2 << 7 selects depth 2, plain 16 depth 0.
  void page(u32 word) {
    raster_page_base = kVram + vram_page_offset(word);
    raster_page_depth = static_cast<u8>(vram_page_depth(word));
  }
  // Overwrites the shared packet, so the returned address describes this sprite until the next
  // packet is written.
  u32 sprite(int w, int h, u8 colour, u16 clut) {
    sprite_packet s = {};
    s.head = {kChainEnd, colour, colour, colour, kPacketSprite};
    s.x = 16, s.y = 8, s.width = static_cast<i16>(w), s.height = static_cast<i16>(h);
    s.palette = clut;
    guest_copy_in(packet, &s, sizeof s);
    return packet;
  }
};

// Built on the first call and kept until exit, so whichever benchmark a filter picks finds it
// ready.
world& the_world() {
  static world w;
  return w;
}

void copy_rows(benchmark::State& state, int width, int height) {
  world& w = the_world();
  u8* vram = guest_host(kVram);
  for (auto _ : state) {
    // Byte 32 of row 8 is pixel (16, 8), the corner where sprite() places its rectangle.
    for (int y = 0; y < height; ++y)
      std::memcpy(vram + (8 + y) * kVramLineBytes + 32, vram + (256 + y) * kVramLineBytes, 2 * width);
    benchmark::ClobberMemory();
  }
  (void)w;
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_GameSprite15(benchmark::State& state) {
  world& w = the_world();
  w.page(16 | 2 << 7);
  const u32 p = w.sprite(64, 64, 128, 0);
  for (auto _ : state) {
    raster_sprite_15bit(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_GameSprite15);

void BM_GameSprite15BaselineMemcpy(benchmark::State& state) { copy_rows(state, 64, 64); }
BENCHMARK(BM_GameSprite15BaselineMemcpy);

void BM_GameFill(benchmark::State& state) {
  the_world();
  for (auto _ : state) {
    raster_fill_rect(0, 8, 320, 224, 0x1234, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 320 * 224);
}
BENCHMARK(BM_GameFill);

void BM_GameFillBaselineMemset(benchmark::State& state) {
  the_world();
  u8* vram = guest_host(kVram);
  for (auto _ : state) {
    for (int y = 0; y < 224; ++y) std::memset(vram + (8 + y) * kVramLineBytes, 0x34, 640);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 320 * 224);
}
BENCHMARK(BM_GameFillBaselineMemset);

void BM_GameSprite4Tinted(benchmark::State& state) {
  world& w = the_world();
  w.page(16);
  const u32 p = w.sprite(256, 224, 100, vram_palette_word(0, 500));
  for (auto _ : state) {
    raster_sprite_4bit(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 224);
}
BENCHMARK(BM_GameSprite4Tinted);

void BM_GameQuadTurned(benchmark::State& state) {
  world& w = the_world();
  w.page(16 | 2 << 7);
  quad_packet q = {};
  q.head = {kChainEnd, 128, 128, 128, kPacketQuad};
  // A 256x224 rectangle turned by 0.3 radians about (300, 128); corners 0 1 / 2 3.
  const double c = std::cos(0.3), s = std::sin(0.3);
  const int corner[4][2] = {{-128, -112}, {128, -112}, {-128, 112}, {128, 112}};
  i16 x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    // Corner 0, for example, lands on (211, -17) and corner 3 on (389, 273), so the quad reaches
    // past the clip's rows 0 to 256 at both ends.
    x[i] = static_cast<i16>(std::lround(300 + corner[i][0] * c - corner[i][1] * s));
    y[i] = static_cast<i16>(std::lround(128 + corner[i][0] * s + corner[i][1] * c));
  }
  q.x0 = x[0], q.y0 = y[0], q.x1 = x[1], q.y1 = y[1], q.x2 = x[2], q.y2 = y[2], q.x3 = x[3], q.y3 = y[3];
  q.u0 = 0, q.v0 = 0, q.u1 = 0, q.v1 = 0, q.u2 = 0, q.v2 = 224, q.u3 = 0, q.v3 = 224;
  guest_copy_in(w.packet, &q, sizeof q);
  for (auto _ : state) {
    quad_raster_15bit(w.packet, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 224);
}
BENCHMARK(BM_GameQuadTurned);

void BM_GameRasterBaselineMemcpy(benchmark::State& state) { copy_rows(state, 256, 224); }
BENCHMARK(BM_GameRasterBaselineMemcpy);

}  // namespace
