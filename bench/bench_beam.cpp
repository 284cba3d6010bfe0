// The beam against the player's boxes: the game's test over a frame box and eight hit
// rectangles in guest memory beside the same box tests in plain 64-bit arithmetic on host
// copies. The beam passes the frame box and misses every rectangle, so each is tested.
#include <benchmark/benchmark.h>

#include <array>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/staging.h"
#include "game/collision/placed_frame.h"
#include "game/flow/sprite_set.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;
constexpr i32 kPx = 0x10000;

struct box {
  i32 top, bottom, left, right;
};
// Eight rectangles left and right of the beam's line (x = 100 px), inside the frame box.
std::array<box, 8> rectangles() {
  std::array<box, 8> r{};
  for (i32 i = 0; i < 8; ++i) {
    const i32 side = i % 2 == 0 ? -1 : 1;
    r[static_cast<size_t>(i)] = {(i * 4 - 16) * kPx, (i * 4 - 13) * kPx, side > 0 ? 2 * kPx : -12 * kPx,
                                 side > 0 ? 12 * kPx : -2 * kPx};
  }
  return r;
}
constexpr box kFrame = {-20 * kPx, 20 * kPx, -20 * kPx, 20 * kPx};
constexpr i32 kPlayerX = 100 * kPx, kPlayerY = 100 * kPx;
constexpr i32 kBeam[4] = {100 * kPx, 0, 101 * kPx, 576 * kPx};  // start x, y, end x, y

class bench_world {
 public:
  bench_world() : guest_(kData, kDataBytes) {
    guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 1});
    const u32 frame = kData, list = kData + 0x100, slots = kData + 0x400, table = kData + 0x410,
              set = kData + 0x420;
    guest_write(frame, frame_box{kFrame.left, kFrame.top, kFrame.right, kFrame.bottom, list});
    const auto rects = rectangles();
    for (u32 i = 0; i < 8; ++i)
      guest_write(list + 16 * i, hitbox_rect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    wr32(list + 16 * 8, kHitboxListEnd);
    wr32(slots, frame), wr32(slots + 4, 0), wr32(table, slots);
    guest_write(set, sprite_set{table, 0, 0, 1, 0});
    player_actor = actor_spawn(0, kPlayerX, kPlayerY, set);
    beam_start_x = kBeam[0], beam_start_y = kBeam[1], beam_end_x = kBeam[2], beam_end_y = kBeam[3];
  }

 private:
  bench_guest guest_;
};

void BM_BeamHitsPlayer(benchmark::State& state) {
  bench_world w;
  u32 hits = 0;
  for (auto _ : state) hits += beam_hits_player(0);
  if (hits != 0) state.SkipWithError("the beam was meant to miss");
}
BENCHMARK(BM_BeamHitsPlayer);

// The segment against a box, in 64-bit arithmetic without the game's wrapping.
bool crosses_plain(const box& b, i64 x1, i64 y1, i64 x2, i64 y2) {
  const i64 bx0 = kPlayerX + b.left, bx1 = kPlayerX + b.right, by0 = kPlayerY + b.top,
            by1 = kPlayerY + b.bottom;
  if ((x1 < bx0 && x2 < bx0) || (x1 > bx1 && x2 > bx1) || (y1 < by0 && y2 < by0) || (y1 > by1 && y2 > by1))
    return false;
  const i64 dx = x2 - x1, dy = y2 - y1;
  i64 ta = ((by0 - y1) >> 8) * (dx >> 8), tb = ((by1 - y1) >> 8) * (dx >> 8);
  if (dy >= 0x10000 || dy < 0) ta /= dy >> 16, tb /= dy >> 16;
  i64 ua = ((bx0 - x1) >> 8) * (dy >> 8), ub = ((bx1 - x1) >> 8) * (dy >> 8);
  if (dx >= 0x10000 || dx < 0) ua /= dx >> 16, ub /= dx >> 16;
  const auto in = [](i64 v, i64 lo, i64 hi) { return lo <= v && v < hi; };
  return in(x1 + ta, bx0, bx1) || in(x1 + tb, bx0, bx1) || in(y1 + ua, by0, by1) || in(y1 + ub, by0, by1);
}

void BM_BeamBoxesPlain64(benchmark::State& state) {
  const auto rects = rectangles();
  u32 hits = 0;
  i32 beam[4] = {kBeam[0], kBeam[1], kBeam[2], kBeam[3]};
  for (auto _ : state) {
    benchmark::DoNotOptimize(rects.data());
    benchmark::DoNotOptimize(beam);
    bool hit = false;
    if (crosses_plain(kFrame, beam[0], beam[1], beam[2], beam[3]))
      for (const box& b : rects)
        if (crosses_plain(b, beam[0], beam[1], beam[2], beam[3])) {
          hit = true;
          break;
        }
    hits += hit;
  }
  if (hits != 0) state.SkipWithError("the beam was meant to miss");
}
BENCHMARK(BM_BeamBoxesPlain64);

}  // namespace
