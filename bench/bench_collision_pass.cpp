// The collision pass beside a plain baseline: 100 actors in four classes, each class meeting
// itself and the next, tested through the default hitbox test; beside a double loop making the
// same frame-box comparisons over the same pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/collision.h"
#include "game/flow/sprite_set.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x100000;
constexpr u32 kClasses = 4;
constexpr i32 kHalf = 8 << 16;  // the frames' half size

class pass_world {
 public:
  pass_world() : guest_(kData, kDataBytes) {
    bench_fill_sine();
    collision_init();
    const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
    wr32(frame, static_cast<u32>(-kHalf)), wr32(frame + 4, static_cast<u32>(-kHalf));
    wr32(frame + 8, static_cast<u32>(kHalf)), wr32(frame + 12, static_cast<u32>(kHalf));
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
    // Class c meets c and c + 1.
    for (u32 t = 1; t <= kClasses; ++t) collision_masks.set(t, (1u << t) | (1u << (t - 1)));
    for (u32 i = 0; i < kActorPoolSize; ++i) {
      // A 10 x 10 grid, 12 px apart: neighbours overlap.
      const u32 a = actor_spawn(0, static_cast<i32>((12 * (i % 10)) << 16),
                                static_cast<i32>((12 * (i / 10)) << 16), set);
      actor_at(a)->anim = 0, actor_at(a)->frame = 0;
      collision_register(a, 0, 1 + i % kClasses, kCollisionHitboxTestEntry);
      actors_.push_back(a);
    }
    collision_pass();  // files them
  }
  u32 take(u32 bytes) {
    const u32 at = next_;
    next_ += (bytes + 15) & ~15u;
    return at;
  }
  const std::vector<u32>& actors() const { return actors_; }

 private:
  bench_guest guest_;
  u32 next_ = kData;
  std::vector<u32> actors_;
};

void BM_CollisionPass100(benchmark::State& state) {
  pass_world w;
  for (auto _ : state) collision_pass();
}
BENCHMARK(BM_CollisionPass100);

void BM_BoxPairsPlain100(benchmark::State& state) {
  pass_world w;
  const std::vector<u32>& a = w.actors();
  for (auto _ : state) {
    u32 touching = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = i + 1; j < a.size(); ++j) {
        const u32 ci = i % kClasses, cj = j % kClasses;
        if (ci != cj && ci + 1 != cj && cj + 1 != ci) continue;
        const actor* p = actor_at(a[i]);
        const actor* q = actor_at(a[j]);
        touching += !(p->x + kHalf < q->x - kHalf || p->y + kHalf < q->y - kHalf ||
                      p->x - kHalf > q->x + kHalf || p->y - kHalf > q->y + kHalf);
      }
    benchmark::DoNotOptimize(touching);
  }
}
BENCHMARK(BM_BoxPairsPlain100);

}  // namespace
