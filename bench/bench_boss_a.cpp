// The chain boss's lunge beside a plain baseline: one lunge update of the eight members (head
// motion, history shifts, the following chain, poses, frames, angles) beside a plain loop that
// shifts the same histories and copies the same positions in host arrays.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/objects/boss_a.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr i32 kLength = 0x4000000, kOrigin = 0x4000000;

class boss_world {
 public:
  boss_world() : guest_(0, 0) {
    bench_fill_sine();
    guest_write(actor_type_table + 24 * kBossAType, actor_type_entry{0, 0, 0, 0, 0, 3});
    guest_write(actor_type_table + 24 * 1, actor_type_entry{0, 0, 0, 0, 0, 3});
    for (u32 k = 0; k < kBossAMembers; ++k)
      wr32(boss_a_member_selection + 4 * k, 0x43A300 + 16 * (k < 6 ? k : k - 5));
    player_actor = actor_spawn(1, 0, 0, 0);
    const u32 c = actor_spawn(kBossAType, 0, 0, 0);
    actor_at(c)->local5 = kBossABuildKind;
    boss_a_controller_notify(c, 0);
    restart();
  }
  // A long lunge from its start; the tail's particles of the last one go.
  static void restart() {
    for (u32 n = 0; n < kActorLists; ++n) {
      const u32 end = actor_list_header(n) + 4;
      for (u32 e = actor_lists.get(n).head; e != end && e != 0; e = actor_at(e)->next)
        if (actor_at(e)->update == kBossAParticleUpdateEntry) actor_remove(e);
    }
    actor_free_removed();
    boss_a_block* s = boss_a_state_block();
    s->length = kLength, s->lunge_angle = 40, s->origin_x = kOrigin, s->origin_y = kOrigin;
    s->phase = kBossAPhaseLunge;
    boss_a_chain_reset(kOrigin, kOrigin);
    boss_a_motion_reset();
  }

 private:
  bench_guest guest_;
};

void BM_BossALungeUpdate(benchmark::State& state) {
  boss_world w;
  boss_a_block* s = boss_a_state_block();
  for (auto _ : state) {
    ++s->tick;
    if (boss_a_lunge_update() != 0) boss_world::restart();
  }
}
BENCHMARK(BM_BossALungeUpdate);

// The same shifts and copies over host records.
void BM_BossALungePlain(benchmark::State& state) {
  struct member {
    i32 x, y, px, py, pose;
  } m[kBossAMembers] = {};
  i32 p[kBossAMembers][4] = {}, h[kBossAMembers][3] = {}, a[kBossAMembers][4] = {};
  i32 reach = 0;
  for (auto _ : state) {
    reach += 0x8000;
    m[0].x = kOrigin + reach, m[0].y = kOrigin + reach / 2, m[0].pose = reach >> 20;
    for (u32 k = 0; k < kBossAMembers; ++k) {
      h[k][2] = h[k][1], h[k][1] = h[k][0], h[k][0] = m[k].pose;
      p[k][2] = p[k][0], p[k][3] = p[k][1], p[k][0] = m[k].px, p[k][1] = m[k].py;
      m[k].px = m[k].x, m[k].py = m[k].y;
      a[k][3] = a[k][2], a[k][2] = a[k][1], a[k][1] = a[k][0], a[k][0] = k == 0 ? reach : a[k - 1][3];
      if (k > 0) m[k].x = p[k - 1][2], m[k].y = p[k - 1][3], m[k].pose = h[k - 1][2];
    }
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_BossALungePlain);

}  // namespace
