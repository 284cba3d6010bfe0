// The renderer front end's hot paths: a resident fetch of the slot cache beside a list splice,
// unpacking a picture of long runs beside a copy of its output, and the emission of a
// four-rectangle sprite piece beside a copy of its packet pairs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <list>
#include <vector>

#include "game/render/arena.h"
#include "game/render/sprite_piece.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "runtime/machine.h"
#include "runtime/memory.h"

namespace {

// The game's data range, the arena and chains as a game starts, and a few guest blocks.
struct world {
  u32 picture = 0, four = 0, palette = 0, stream = 0, out = 0;
  world() {
    hle_mem_init();
    hle_vm_reserve(0x400000, 0xC0000);
    packet_arena_reset();
    display_chain_reset();
    // A 64x32 one-rectangle picture and a four-rectangle one of 16x16 pieces, 4-bit.
    picture = hle_alloc_guest(20 + 16 + 1024);
    four = hle_alloc_guest(20 + 40 + 4 * 128);
    for (u32 p : {picture, four}) {
      sprite_picture rec{};
      rec.slot = -1;
      guest_write(p, rec);
    }
    guest_write(picture + 20, sprite_picture_rect{36, 64, 32, 0, 0});
    for (u32 i = 0; i < 4; ++i)
      guest_write(four + 20 + 8 * i,
                  sprite_picture_rect{static_cast<i16>(60 + 128 * i), 16, 16, static_cast<i16>(16 * i), 0});
    palette = hle_alloc_guest(4 + 32) + 4;
    wr16(palette - 2, 0xFFFF);
    // 2,048 bytes (64x32 at 8 bits) in runs of 128 words.
    std::vector<u8> s = {8, 0, 0, 0, 0x80, 0x80, 0x80, 0x80};
    for (u32 i = 0; i < 4; ++i) s.insert(s.end(), {static_cast<u8>(i), 1, 2, 3});
    stream = hle_alloc_guest(static_cast<u32>(s.size()));
    guest_copy_in(stream, s.data(), s.size());
    out = hle_alloc_guest(2048);
  }
};

world& w() {
  static world x;
  return x;
}

void BM_VramFetchResident(benchmark::State& state) {
  const u32 p = w().picture;
  vram_cache_fetch_picture(p);
  const u32 other = hle_alloc_guest(20 + 16 + 1024);
  guest_write(other, sprite_picture{0, 0, 0, 0, 0, 0, -1});
  guest_write(other + 20, sprite_picture_rect{36, 64, 32, 0, 0});
  vram_cache_fetch_picture(other);
  bool flip = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vram_cache_fetch_picture(flip ? p : other));
    flip = !flip;
  }
}
BENCHMARK(BM_VramFetchResident);

void BM_ListSplice(benchmark::State& state) {
  std::list<int> l(660);
  bool flip = false;
  for (auto _ : state) {
    l.splice(l.begin(), l, flip ? std::next(l.begin()) : std::prev(l.end()));
    benchmark::DoNotOptimize(l.front());
    flip = !flip;
  }
}
BENCHMARK(BM_ListSplice);

void BM_DecodeLongRuns(benchmark::State& state) {
  for (auto _ : state) {
    vram_cache_decode_rle(w().out, w().stream, 2048);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeLongRuns);

void BM_DecodeLongRuns_Memcpy(benchmark::State& state) {
  std::vector<u8> a(2048, 1), b(2048);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), 2048);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeLongRuns_Memcpy);

void BM_SpriteEmitPiece(benchmark::State& state) {
  const u32 p = w().four, pal = w().palette;
  for (auto _ : state) {
    sprite_emit_piece(p, 100, 50, pal, 0, 0, 1, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpriteEmitPiece);

void BM_SpriteEmitPiece_Memcpy(benchmark::State& state) {
  std::vector<u8> a(4 * 40, 1), b(1 << 16);
  size_t at = 0;
  for (auto _ : state) {
    std::memcpy(b.data() + at, a.data(), a.size());
    at = (at + a.size()) & 0x7FFF;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpriteEmitPiece_Memcpy);

}  // namespace
