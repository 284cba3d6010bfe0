// One frame of play over 100 actors in the ten lists beside the same walker calls made in a
// plain loop: the frame's own cost around the actor walks.
#include <benchmark/benchmark.h>

#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/level.h"
#include "game/flow/pending.h"
#include "game/platform/display.h"
#include "game/platform/pad.h"
#include "game/render/arena.h"
#include "game/routine_addresses.h"
#include "runtime/boot.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kActors = 100;

// A machine with the game's data range, pad slots, a level record with a map and 100 actors
// spread over the lists (each list ends at its header's zero tail word).
u32 setup_world() {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  hle_vm_reserve(0x400000, 0xC0000);
  mach_enter();
  pad_init_slots();
  wr32(pad_reader_table, routine_address::pad_reader_controls);
  const u32 map = hle_alloc_guest(sizeof(level_map_header));
  level_map_header h{};
  h.width = 2048u << 16;
  h.height = 1024u << 16;
  guest_write(map, h);
  const u32 record = hle_alloc_guest(sizeof(level_data));
  level_data r{};
  r.map = map;
  guest_write(record, r);
  const u32 actors = hle_alloc_guest(kActors * kActorBytes);
  for (u32 n = 0; n < kActorLists; ++n) {
    const u32 header = actor_list_header(n);
    u32 prev = header;
    for (u32 i = n; i < kActors; i += kActorLists) {
      const u32 a = actors + i * kActorBytes;
      wr32(prev, a);
      wr32(a + 4, prev);
      prev = a;
    }
    wr32(prev, header + 4);
    wr32(header + 8, prev);
  }
  draw_actors = 1;
  // The frame's chains start empty, as the screen set-up leaves them.
  packet_arena_reset();
  display_chain_reset();
  mach_leave();
  return record;
}

void BM_FrameStep(benchmark::State& state) {
  const u32 record = setup_world();
  mach_enter();
  for (auto _ : state) {
    frame_deadline = 0;  // paced as a first frame: no wait
    benchmark::DoNotOptimize(game_run_frame(record));
  }
  mach_leave();
}
BENCHMARK(BM_FrameStep);

// Baseline: the frame's 20 list walks alone.
void BM_FrameWalkersOnly(benchmark::State& state) {
  setup_world();
  mach_enter();
  for (auto _ : state) {
    for (u32 n = 0; n < kActorLists; ++n) actor_list_update(rd32(actor_list_header(n)));
    for (u32 n = 0; n < kActorLists; ++n) actor_list_draw(rd32(actor_list_header(n)));
    benchmark::ClobberMemory();
  }
  mach_leave();
}
BENCHMARK(BM_FrameWalkersOnly);

}  // namespace
