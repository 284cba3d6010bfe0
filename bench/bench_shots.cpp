// The burning away beside a plain baseline: 100 burning actors drawn a frame (ramp window,
// 16-colour override, shrinking and the draw call) beside a plain loop building the same
// overrides from host arrays.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/burning.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kBurning = 100, kRampColours = 4000;
constexpr i32 kRestartStep = 1800;  // the window never reaches the ramp's end

// 100 burning actors on a frame with one piece of a 16-colour palette, over a long ramp.
class burn_world {
 public:
  burn_world() : guest_(kData, kDataBytes) {
    palette_ = take(4 + 32) + 4;
    for (u32 j = 0; j < 16; ++j) wr16(palette_ + 2 * j, static_cast<u16>(0x4000 + j));
    const u32 piece = take(20), pieces = take(8);
    wr32(piece + 12, palette_), wr32(pieces, piece);
    const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
    wr32(frame, static_cast<u32>(-8 << 16)), wr32(frame + 8, 8u << 16);
    wr32(frame + offsetof(sprite_frame, pieces), pieces);
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    player_common_set = set;
    ramp_ = take(4 + 2 * kRampColours + 2);
    for (u32 i = 0; i < kRampColours; ++i) wr16(ramp_ + 4 + 2 * i, static_cast<u16>(0x100 + i % 200));
    wr16(ramp_ + 4 + 2 * kRampColours, kBurnRampEnd);
    burn_ramp_table.set(0, ramp_);
    guest_write(actor_type_table + 24 * 50, actor_type_entry{0, 0, 0, 0, 0, 2});
    for (u32 i = 0; i < kBurning; ++i) {
      const u32 a = actor_spawn(50, static_cast<i32>((3 * i) << 16), static_cast<i32>(100u << 16), set);
      actor_at(a)->anim = 0, actor_at(a)->frame = 0;
      actors_.push_back(a);
    }
    for (const u32 a : actors_) burn_tree_start(a, 0);
  }
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  const std::vector<u32>& actors() const { return actors_; }
  // Starts the burns over before their windows run out.
  void restart_if_done() {
    if (static_cast<i32>(rd32(actors_[0] + burn_fields::step)) < kRestartStep) return;
    for (const u32 a : actors_) wr32(a + burn_fields::step, 0), actor_at(a)->scale_y = 0x10000;
  }

 private:
  bench_guest guest_;
  u32 next_ = kData;
  u32 palette_ = 0, ramp_ = 0;
  std::vector<u32> actors_;
};

void BM_BurningActors100(benchmark::State& state) {
  burn_world w;
  for (auto _ : state) {
    for (const u32 a : w.actors()) burn_draw(a);
    w.restart_if_done();
  }
}
BENCHMARK(BM_BurningActors100);

// The same overrides built plainly from host copies of the ramp and the palette.
void BM_BurnOverridesPlain100(benchmark::State& state) {
  std::vector<u16> ramp(kRampColours + 1), palette(16);
  for (u32 i = 0; i < kRampColours; ++i) ramp[i] = static_cast<u16>(0x100 + i % 200);
  ramp[kRampColours] = kBurnRampEnd;
  for (u32 j = 0; j < 16; ++j) palette[j] = static_cast<u16>(0x4000 + j);
  struct burning {
    u32 step = 0, window = 0;
    i32 scale = 0x10000;
    u16 override[16];
  };
  std::vector<burning> actors(kBurning);
  for (auto _ : state) {
    for (burning& b : actors) {
      b.scale -= 256;
      if (b.window != 32) ++b.window;
      const u16* w = &ramp[b.step];
      bool done = false;
      for (u32 i = 0; i <= b.window; ++i) done |= w[i] == kBurnRampEnd;
      b.override[0] = 0;
      for (u32 j = 1; j < 16; ++j) b.override[j] = j < b.window ? w[j - 1] : palette[j];
      benchmark::DoNotOptimize(done);
      benchmark::DoNotOptimize(b.override);
      if (++b.step >= kRestartStep) b.step = 0;
    }
  }
}
BENCHMARK(BM_BurnOverridesPlain100);

}  // namespace
