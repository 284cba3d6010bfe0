// The level objects' hot paths beside plain baselines: 100 effect particles a frame beside a
// plain loop integrating the same records, the noise refresh beside 255 plain shift-register
// steps, and a frame of 50 health pickups and 50 small collectibles beside a plain pass over
// those records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/effects.h"
#include "game/objects/pickups.h"
#include "game/objects/static_noise.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kEffectBits = 0x10;  // animating, never ending: drawn without rotation every frame

// 100 actors of one kind with a sprite set of one frame; given back afterwards.
class object_world {
 public:
  explicit object_world(u32 type) : guest_(kData, kDataBytes) {
    const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    player_common_set = set;
    guest_write(actor_type_table + 24 * type, actor_type_entry{0, 0, 0, 0, 0, 7});
    camera_position_x = 0, camera_position_y = 0;
    for (u32 i = 0; i < kActorPoolSize; ++i) {
      const u32 a = actor_spawn(type, static_cast<i32>((3 * i) << 16), static_cast<i32>(100u << 16), set);
      actor* r = actor_at(a);
      r->anim = 0, r->frame = 0;
      r->cull_margin = 0x40000000;
      actors_.push_back(a);
    }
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

void make_particles(const object_world& w) {
  for (const u32 a : w.actors()) {
    actor* r = actor_at(a);
    r->flags |= kActorMoveX | kActorMoveY;
    r->vx = 0x100, r->vy = -0x80, r->vx_limit = r->vy_limit = kEffectNoLimit;
    r->state = kEffectBits;
    r->local0 = 0x40000000;  // frames per step: the frame never advances
  }
}

void BM_EffectParticles100(benchmark::State& state) {
  object_world w(kEffectType);
  make_particles(w);
  for (auto _ : state)
    for (const u32 a : w.actors()) effect_particle_update(a);
}
BENCHMARK(BM_EffectParticles100);

// The same records integrated and counted plainly.
void BM_EffectParticlesPlain100(benchmark::State& state) {
  object_world w(kEffectType);
  make_particles(w);
  for (auto _ : state)
    for (const u32 a : w.actors()) {
      actor* r = actor_at(a);
      r->vx += r->ax, r->x += r->vx;
      r->vy += r->ay, r->y += r->vy;
      ++r->local1;
      benchmark::DoNotOptimize(r->x);
    }
}
BENCHMARK(BM_EffectParticlesPlain100);

void BM_StaticNoiseRefresh(benchmark::State& state) {
  object_world w(40);
  i32 frame = 0;
  for (auto _ : state) {
    frame_counter = ++frame;
    static_noise_refresh();
  }
}
BENCHMARK(BM_StaticNoiseRefresh);

// 255 steps of the same shift register into a host array.
void BM_ShiftRegister255Plain(benchmark::State& state) {
  u16 table[256];
  u32 s = 0x12345678;
  for (auto _ : state) {
    for (u32 i = 1; i < 256; ++i) {
      s = static_cast<i32>(s) <= 0 ? (s << 1) ^ 0x1D872B41u : s << 1;
      table[i] = (s & 1) != 0 ? 0 : 0x7FFF;
    }
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_ShiftRegister255Plain);

void make_pickups(const object_world& w) {
  for (u32 i = 0; i < w.actors().size(); ++i) actor_at(w.actors()[i])->local0 = static_cast<i32>(i % 11);
  pickup_idle_rate.set(0x4000);
}

void BM_PickupsFrame100(benchmark::State& state) {
  object_world w(300);
  make_pickups(w);
  i32 frame = 0;
  for (auto _ : state) {
    frame_counter = ++frame;
    for (u32 i = 0; i < w.actors().size(); ++i) {
      const u32 a = w.actors()[i];
      if (i % 2 == 0) {
        pickup_update(a);
        pickup_draw(a);
      } else {
        small_collectible_update(a);
        small_collectible_draw(a);
      }
    }
  }
}
BENCHMARK(BM_PickupsFrame100);

// The same records read and stepped plainly: the accumulator, the glow counter, the frame.
void BM_PickupsFramePlain100(benchmark::State& state) {
  object_world w(300);
  make_pickups(w);
  for (auto _ : state)
    for (u32 i = 0; i < w.actors().size(); ++i) {
      actor* r = actor_at(w.actors()[i]);
      r->prev_x = r->x, r->prev_y = r->y;
      if (i % 2 == 0) {
        r->local1 += 0x4000;
        if (r->local1 > 0x10000) r->local1 -= 0x10000, ++r->local2;
        r->anim = 0, r->frame = r->local0;
      } else if (--r->local0 < 0) {
        r->local0 = 2, ++r->frame;
      }
      benchmark::DoNotOptimize(r->frame);
    }
}
BENCHMARK(BM_PickupsFramePlain100);

}  // namespace
