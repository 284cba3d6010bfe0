// The chain boss on fuzzed level data: its point table, frame tables, the lookup tables, the
// camera, the sequence words, the random seeds, the pause countdown and the boss's own words,
// through up to 200 controller updates (while the input lasts and 64 after) with the
// particles, the arena and contacts. Every step ends inside guest memory and the tables'
// extent.
// Rate: the boss, its chain and its particles update every frame, up to 200 frames, each followed by the
//   pool's removal walk.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sequence.h"
#include "game/collision/fixed.h"
#include "game/objects/boss_a.h"
#include "game/objects/vectors.h"
#include "game/platform/crt.h"
#include "graphics/game_words.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x10000;
constexpr u32 kPlayerType = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};

  guest_write(actor_type_table + 24 * kBossAType,
              actor_type_entry{0x43A240, 0x43A410, 0x43A780, 0x43A7C0, 0, 3});
  guest_write(actor_type_table + 24 * kPlayerType, actor_type_entry{0, 0, 0, 0, 0, 3});
  // The member selection is the game's code: five labels apart from the head's.
  const u32 labels[kBossAMembers] = {0x43A300, 0x43A310, 0x43A320, 0x43A330,
                                     0x43A340, 0x43A350, 0x43A310, 0x43A320};
  for (u32 k = 0; k < kBossAMembers; ++k) wr32(boss_a_member_selection + 4 * k, labels[k]);
  for (u32 w = 0; w < 40; ++w) wr32(boss_a_head_frames + 4 * w, in.byte());
  // Points: rows ascending from a fuzzed start, columns anywhere.
  i32 row = static_cast<i32>(in.word() % 400);
  for (u32 i = 0; i < kBossAPoints; ++i) {
    row += in.byte() % 4;
    wr32(boss_a_point_table + 8 * i, static_cast<u32>(static_cast<i32>(in.byte()) - 128));
    wr32(boss_a_point_table + 8 * i + 4, static_cast<u32>(row));
  }
  for (u32 i = 0; i < 289; i += 3) {
    wr32(direction_table_centre - 576 + 4 * i, in.byte());
    wr32(vector_second_table_centre - 576 + 4 * i, in.byte());
  }
  camera_position_y = static_cast<i32>(in.word() % (420u << 21));
  crt_srand(in.word());
  random_state_first = static_cast<i32>(in.word());
  random_state_second = static_cast<i32>(in.word());
  boss_a_pause_countdown = static_cast<i32>(in.byte()) - 16;
  boss_a_arena_tick = static_cast<i32>(in.word());
  level_id = in.byte() % 144;
  for (u32 w = 0; w < sizeof(boss_a_block) / 4; w += 1 + in.byte() % 8)
    wr32(boss_a_state + 4 * w, in.word());  // stale words of an earlier level

  const u32 player = actor_spawn(kPlayerType, 0, 0, 0);
  if (player == 0) std::abort();
  player_actor = player;
  actor_at(player)->flags |= 0x200;
  const i32 x = static_cast<i32>(in.word());
  const i32 y = static_cast<i32>(in.word());
  const u32 c = actor_spawn(kBossAType, x, y, 0);
  if (c == 0) std::abort();
  actor_at(c)->local5 = in.byte() % 8 == 0 ? 0 : kBossABuildKind;
  for (u32 n = in.byte() % 100; n > 0; --n) actor_spawn(kPlayerType, 0, 0, 0);  // a fuller pool
  boss_a_controller_notify(c, 0);

  const u32 block = arena.take(16), own = arena.take(16), theirs = arena.take(16);
  for (fuzz_frames updates{200, 64}; updates.more(in);) {
    const u8 op = in.byte();
    if (op & 1) sequence_timer_a = 2;
    if (op & 2) sequence_timer_b = static_cast<i32>(in.byte() % 16);
    if (op & 4) camera_position_y = wadd(camera_position_y, px(static_cast<i32>(in.byte()) - 128));
    boss_a_controller_update(c);
    boss_a_arena_update(0);
    for (u32 n = 0; n < kActorLists; ++n) {
      const u32 end = actor_list_header(n) + 4;
      for (u32 e = actor_lists.get(n).head, k = 0; e != end && e != 0 && k < kActorPoolSize; ++k) {
        const u32 following = actor_at(e)->next;
        if (actor_at(e)->update == kBossAParticleUpdateEntry && (actor_at(e)->flags & kActorRemoved) == 0)
          boss_a_particle_update(e);
        e = following;
      }
    }
    if (op & 8) {
      const u32 m = boss_a_member(op >> 5);
      if (m != 0) {
        wr32(block, 1), wr32(own, in.byte() % 3), wr32(theirs, in.byte() % 3);
        actor_at(m)->contact_kind = own, actor_at(m)->contact_info = theirs, actor_at(m)->partner = player;
        boss_a_segment_contact(m, block);
      }
    }
    actor_free_removed();
    if (boss_a_phase == kBossAPhaseDone) break;
  }
  mach_leave();
  return 0;
}
