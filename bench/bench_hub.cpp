// The hub controller's queries over the actor lists beside a plain scan: one frame's five
// queries (an entrance by level, another slot entrance, the marked entrance, a sign and the
// item origin) over the full pool of 100 actors spread across the ten lists, none of them
// matching, beside a plain pass over the same records testing the same words.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/flow/hub.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {


class hub_world {
 public:
  hub_world() : guest_(0, 0) {
    level_id = kHubLevel;
    for (u32 t = 0; t < 10; ++t)
      guest_write(actor_type_table + 24 * (300 + t), actor_type_entry{0, 0, 0, 0, 0, 1});
    for (u32 i = 0; i < kActorPoolSize; ++i) {
      const u32 a = actor_spawn(300 + i % 10, 0, 0, 0);
      actor_move_to_list(a, i % kActorLists);
      wr32(a + kEntranceLevel, 1000 + i);
      actors_.push_back(a);
    }
  }
  const std::vector<u32>& actors() const { return actors_; }

 private:
  bench_guest guest_;
  std::vector<u32> actors_;
};

void BM_HubQueries100(benchmark::State& state) {
  hub_world w;
  for (auto _ : state) {
    u32 found = hub_find_entrance(20);
    found |= hub_find_other_slot_entrance();
    found |= hub_find_marked_entrance();
    found |= hub_find_sign(20);
    found |= hub_find_type(kTypeItemOrigin);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_HubQueries100);

// The same five tests in one plain pass over the records.
void BM_HubQueriesPlain100(benchmark::State& state) {
  hub_world w;
  for (auto _ : state) {
    u32 found = 0;
    for (const u32 a : w.actors()) {
      const actor* r = actor_at(a);
      const u32 level = rd32(a + kEntranceLevel);
      found |= r->type == static_cast<i32>(kTypeEntrance) && level == 20 ? a : 0;
      found |= r->type == static_cast<i32>(kTypeEntrance) && level >= 49 && level <= 54 ? a : 0;
      found |=
          r->type == static_cast<i32>(kTypeEntrance) && (rd32(a + kEntranceFlags) & kEntranceMarked) ? a : 0;
      found |= r->type == static_cast<i32>(kTypeSign) && (rd32(a + kSignLevel) >> 16) == 20 ? a : 0;
      found |= r->type == static_cast<i32>(kTypeItemOrigin) ? a : 0;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_HubQueriesPlain100);

}  // namespace
