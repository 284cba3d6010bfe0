// The frame's road: a fixed packet mix as one chain through the walker and the host hooks in
// software mode, beside the same packets handed straight to the host rasterizer and the
// game's rasterizers; importing an unchanged display area beside a memcmp of its rows; the
// host fade beside a copy of the framebuffer; and the allocation hook with backdrop ranges
// beside the same without a render size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "game/gpu/chain.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/raster.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "tests/support/packet_routing.h"
#include "tests/support/quiet_renderer.h"

namespace {

constexpr u32 kHead = 0x467178;

// A guest world with the game's tables, a video memory and (optionally) a render size.
struct world {
  u32 vram = 0;
  world(int width, int height) {
    hle_mem_init();
    tov_reset_all();
    hle_vm_reserve(0x400000, 0xC0000);
    tov_renderer_init(&kQuietRenderer, 1);
    tov_renderer_resize(320, 240);
    vram = hle_alloc_guest(kVramBytes);
    video_memory_pointer = vram;
    video_memory_base = vram;
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    const raster_clip_record clip = {0, 320, 0, 240, 320, 240};
    guest_write(kRasterClipRectAddr, clip);
    std::mt19937 rng(1);
    for (u32 i = 0; i < kVramBytes; i += 4) wr32(vram + i, (rng() & 15) ? rng() : 0);
    tov_test::route_packets_as_the_game();
    if (width) tov_graphics_set_render_size(width, height);
    tov_graphics_packet_arena();
  }
  ~world() {
    tov_graphics_shutdown();
    tov_reset_all();
  }
};

// The fixed mix as a chain in the packet storage: draw modes, tile sprites of two depths,
// 8-bit sprites, flat and semi-transparent rectangles and textured quads.
std::vector<u32> build_chain(int width, int height) {
  std::vector<u32> packets;
  u32 at = packet_arena_next, tail = kHead;
  auto put = [&](const void* rec, u32 n) {
    guest_copy_in(at, rec, n);
    wr32(at, kChainEnd);
    wr32(tail, at);
    tail = at;
    packets.push_back(at);
    at += n;
  };
  const u32 four = 8, direct = 10 | 2 << 7, eight = 12 | 1 << 7;
  const u16 clut16 = vram_palette_word(512, 300), clut256 = vram_palette_word(768, 301);
  auto mode = [&](u32 page) {
    const draw_mode_packet d = {kChainEnd, draw_mode_word(0, 1, page), 0};
    put(&d, sizeof d);
  };
  auto sprite = [&](int x, int y, int w, int h, u16 clut) {
    sprite_packet s = {};
    s.head = {kChainEnd, 128, 128, 128, kPacketSprite};
    s.x = static_cast<i16>(x), s.y = static_cast<i16>(y), s.width = static_cast<i16>(w);
    s.height = static_cast<i16>(h), s.palette = clut;
    put(&s, sizeof s);
  };
  wr32(kHead, kChainEnd);
  for (int y = 0; y < height; y += 32)
    for (int x = 0; x < width; x += 32) {
      mode(((x + y) / 32) & 1 ? direct : four);
      sprite(x, y + 8, 32, 32, clut16);
    }
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (long covered = 0; covered < 2L * width * height;) {
    const int x = pick(-32, width), y = pick(-32, height) + 8;
    if (pick(0, 2) == 0) {
      mode(eight);
      sprite(x, y, 64, 64, clut256);
      covered += 64 * 64;
    } else if (pick(0, 1) == 0) {
      rect_packet r = {{kChainEnd, 200, 100, 50, static_cast<u8>(pick(0, 1) ? 0x60 : 0x62)},
                       static_cast<i16>(x),
                       static_cast<i16>(y),
                       96,
                       48};
      put(&r, sizeof r);
      covered += 96 * 48;
    } else {
      quad_packet q = {};
      q.head = {kChainEnd, 128, 128, 128, kPacketQuad};
      q.x0 = q.x2 = static_cast<i16>(x), q.x1 = q.x3 = static_cast<i16>(x + 96);
      q.y0 = q.y1 = static_cast<i16>(y), q.y2 = q.y3 = static_cast<i16>(y + 96);
      q.u1 = q.u3 = 64, q.v2 = q.v3 = 64;
      q.page = static_cast<u16>(eight), q.palette = clut256;
      put(&q, sizeof q);
      covered += 96 * 96;
    }
  }
  return packets;
}

void BM_ChainFrame(benchmark::State& state) {
  world w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<u32> packets =
      build_chain(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    display_chain_draw(kHead);
    benchmark::ClobberMemory();
  }
  state.counters["packets"] = static_cast<double>(packets.size());
}
BENCHMARK(BM_ChainFrame)->Args({640, 480})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The same packets straight into the host rasterizer and the game's dispatcher.
void BM_ChainFrameDirect(benchmark::State& state) {
  world w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<u32> packets =
      build_chain(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  tov_raster_target* t = tov_graphics_target(0);
  tov_raster_state st = {};
  st.video_memory = guest_host(w.vram);
  st.modulation_table = guest_host(colour_modulation_table.addr);
  st.clip_x1 = 320;
  st.clip_y1 = 240;
  for (auto _ : state) {
    for (const u32 p : packets) {
      st.page = raster_page_depth << 7 | (((raster_page_base - w.vram) >> 7) & 15);
      tov_raster_packet(t, reinterpret_cast<const display_packet*>(guest_host(p)), &st);
      packet_draw_software(p);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChainFrameDirect)->Args({640, 480})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// Importing an unchanged display area into a target.
void BM_RasterSyncUnchanged(benchmark::State& state) {
  std::vector<u16> area(1024 * 224, 0x1234);
  tov_raster_target* t = tov_raster_create(320, 224);
  tov_raster_remember(t, area.data(), 2048);
  for (auto _ : state) {
    tov_raster_sync(t, area.data(), 2048);
    benchmark::ClobberMemory();
  }
  tov_raster_destroy(t);
}
BENCHMARK(BM_RasterSyncUnchanged);

void BM_RasterSyncMemcmp(benchmark::State& state) {
  std::vector<u16> area(1024 * 224, 0x1234), history(320 * 224, 0x1234);
  for (auto _ : state) {
    int same = 0;
    for (int r = 0; r < 224; ++r) same += std::memcmp(&area[r * 1024], &history[r * 320], 640) == 0;
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_RasterSyncMemcmp);

// A host fade step at 1920x1080 beside a copy of the framebuffer.
void BM_FadePresent(benchmark::State& state) {
  world w(0, 0);
  tov_renderer_resize(1920, 1080);
  tov_graphics_fade_capture();
  u32 shade = 0;
  for (auto _ : state) tov_graphics_fade_present(shade++ % 255);
  tov_graphics_fade_release();
}
BENCHMARK(BM_FadePresent)->Unit(benchmark::kMicrosecond);

void BM_FadePresentMemcpy(benchmark::State& state) {
  std::vector<u16> a(1920 * 1080, 0x7BEF), b(1920 * 1080);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FadePresentMemcpy)->Unit(benchmark::kMicrosecond);

// One 40-byte allocation through the hook, with four backdrop ranges recorded (range 0 is
// with a render size, range 1 without one).
void BM_PacketAllocated(benchmark::State& state) {
  world w(state.range(0) ? 640 : 0, 480);
  if (state.range(0)) {
    level_id = '?';  // a fixed screen records backdrops
    tov_graphics_backdrop_begin();
    u32 next = packet_arena_next;
    for (int i = 0; i < 4; ++i) {
      tov_graphics_packet_allocated(next + 40);
      next += 40;
      packet_arena_next = next;
      tov_graphics_backdrop_end();
      next += 400;  // a gap of other packets
      tov_graphics_packet_allocated(next);
      packet_arena_next = next;
      tov_graphics_backdrop_begin();
    }
    tov_graphics_backdrop_end();
  }
  const u32 base = packet_arena_next + 0x10000;
  u32 next = base;
  for (auto _ : state) {
    packet_arena_next = next;
    tov_graphics_packet_allocated(next + 40);
    next = next + 40 < base + 0x100000 ? next + 40 : base;
  }
}
BENCHMARK(BM_PacketAllocated)->Arg(1)->Arg(0);

}  // namespace
