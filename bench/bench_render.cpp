// The renderer front end's hot paths: a resident fetch of the slot cache beside a list splice,
// unpacking a picture of long runs beside a copy of its output, the emission of a
// four-rectangle sprite piece beside a copy of its packet pairs, the game's formatter beside
// snprintf, and a fade pass over a long chain beside a walk that only reads its colours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <vector>

#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/sprite_piece.h"
#include "game/render/text_format.h"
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

// A HUD line with its numbers and a name, as the game formats them.
struct format_case {
  u32 format = 0, args = 0, out = 0, name = 0;
  format_case() {
    w();
    static const char f[] = "SCORE %06d  LIVES %d  %-8s %x";
    format = hle_alloc_guest(sizeof f);
    guest_copy_in(format, f, sizeof f);
    name = hle_alloc_guest(8);
    guest_copy_in(name, "BONUS", 6);
    args = hle_alloc_guest(16);
    const u32 a[4] = {123450, 3, name, 0xBEEF};
    guest_copy_in(args, a, sizeof a);
    out = hle_alloc_guest(kTextLineBytes);
  }
};

void BM_TextFormat(benchmark::State& state) {
  static format_case c;
  for (auto _ : state) benchmark::DoNotOptimize(text_format(c.out, c.format, c.args));
}
BENCHMARK(BM_TextFormat);

void BM_TextFormat_Snprintf(benchmark::State& state) {
  char out[kTextLineBytes];
  int score = 123450, lives = 3;
  unsigned code = 0xBEEF;
  const char* name = "BONUS";
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(out, sizeof out, "SCORE %06d  LIVES %d  %-8s %x", score, lives, name, code));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextFormat_Snprintf);

// A closed chain of 2,000 sprite packets in the packet block, one draw-mode packet among them.
u32 long_chain() {
  static u32 head = 0;
  if (head) return head;
  w();
  head = hle_alloc_guest(4);
  u32 tail = head, at = packet_arena_start;
  for (u32 i = 0; i < 2000; ++i, at += 20) {
    wr32(tail, at);
    wr32(at + 4, (i == 0 ? 0xE1000000u : 0x64000000u) | (i * 0x010203u & 0xFFFFFF));
    tail = at;
  }
  wr32(tail, kChainEnd);
  return head;
}

void BM_FadeRecolour(benchmark::State& state) {
  const u32 head = long_chain();
  const u8 a[3] = {128, 100, 90}, b[3] = {120, 96, 88};
  bool flip = false;
  for (auto _ : state) {
    fade_recolour(head, flip ? b : a, flip ? a : b);
    flip = !flip;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FadeRecolour);

void BM_FadeRecolour_PlainWalk(benchmark::State& state) {
  const u32 head = long_chain();
  for (auto _ : state) {
    u32 sum = 0;
    for (u32 p = rd32(head) & kChainLinkMask; p != kChainEnd; p = rd32(p) & kChainLinkMask)
      sum += rd32(p + 4);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FadeRecolour_PlainWalk);

}  // namespace
