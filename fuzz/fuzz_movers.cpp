// The placed movers on fuzzed definition words and sprite sets: eight props, path platforms
// and hazards, oscillators and start markers whose words +128..+180 come from the input,
// over sprite sets with fuzzed script tables and frames carrying fuzzed paths, through each
// set's notify and up to 300 updates (while the input lasts and 128 after) with contacts. Every handler ends,
// inside guest memory.
// Rate: the platforms' glides take one path step per pixel of their fuzzed speeds.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/objects/movers.h"
#include "graphics/game_words.h"

// The player's hurt reaches the player's state machine, which this target has not set up; the
// scripts' byte-code is the interpreter's own target's: here a thread steps on or ends.
extern "C" void __wrap__Z11player_hurtv() {}
extern "C" u32 __wrap__Z19anim_script_executejjj(u32, u32, u32 pc) { return (pc & 7) != 0 ? pc + 1 : 0; }

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kActors = 8, kSets = 3, kAnims = 2, kFrames = 3;

struct handlers {
  void (*init)(u32);
  void (*update)(u32);
  void (*contact)(u32, u32);
};
constexpr handlers kKinds[] = {
    {prop_anim_init, prop_anim_update, nullptr},
    {path_object_init, path_platform_update, path_platform_contact},
    {path_object_init, path_hazard_update, path_hazard_contact},
    {frame_path_platform_init, frame_path_platform_update, path_platform_contact},
    {frame_path_hazard_init, path_hazard_update, path_hazard_contact},
    {oscillator_init, oscillator_update, nullptr},
    {start_marker_init, nullptr, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };
  const fuzz_tile_map m = fuzz_tile_map_build(arena, in, 4, 3, [](u8 b) { return b % 4; });
  level_record = m.level;

  // Script and path bytes the sets point into, some of them past the data.
  const u32 bytes = take(512);
  for (u32 i = 0; i < 512; ++i) wr8(bytes + i, in.byte());
  const auto pointer = [&] {
    const u8 b = in.byte();
    if (b < 16) return 0u;
    if (b < 24) return in.word();
    return bytes + (b & 0x1F) * 16 + (in.byte() & 15);
  };
  u32 sets[kSets];
  for (u32& set : sets) {
    const u32 anims = take(4 * (kAnims + 1));
    for (u32 a = 0; a < kAnims; ++a) {
      const u32 slots = take(4 * (kFrames + 1));
      for (u32 f = 0; f < kFrames; ++f) {
        const u32 frame = take(36);
        wr32(frame, in.byte() & 1);
        wr32(frame + 28, pointer());
        wr32(slots + 4 * f, (in.byte() & 7) == 0 ? 0 : frame);
      }
      wr32(anims + 4 * a, slots);
    }
    const u32 record = take(8), table = take(8);
    wr32(record, pointer()), wr32(record + 4, pointer());
    wr32(table, (in.byte() & 3) == 0 ? 0 : record);
    const u8 shape = in.byte();
    set = take(sizeof(sprite_set));
    guest_write(set, sprite_set{(shape & 1) != 0 ? anims : 0, (shape & 2) != 0 ? table : 0,
                                (shape & 4) != 0 ? 1u : 0u, static_cast<i32>(kAnims), 0});
  }
  guest_write(actor_type_table + 24 * 70, actor_type_entry{0, 0, 0, 0, 0, 2});
  activation_spawning_start_keys = in.byte() & 1;
  checkpoint_number = static_cast<i32>(in.byte() % 4);
  arrival_marker_number = in.byte() % 4;
  camera_position_x = static_cast<i32>(in.word() & 0x0FFFFFFF);
  camera_position_y = static_cast<i32>(in.word() & 0x0FFFFFFF);

  u32 actors[kActors] = {};
  u32 kinds[kActors] = {};
  for (u32 i = 0; i < kActors; ++i) {
    const i32 x = static_cast<i32>(in.word());
    const i32 y = static_cast<i32>(in.word());
    const u32 a = actor_spawn(70, x, y, sets[in.byte() % kSets]);
    if (a == 0) std::abort();
    actors[i] = a;
    kinds[i] = in.byte() % (sizeof(kKinds) / sizeof(kKinds[0]));
    actor* r = actor_at(a);
    const i32 anim = static_cast<i32>(in.byte() % (kAnims + 1));
    r->anim = anim - (in.byte() & 1);
    r->frame = static_cast<i32>(in.byte() % (kFrames + 1));
    r->cull_margin = static_cast<i32>(in.word());
    for (u32 w = 128; w <= 180; w += 4) guest_write<i32>(a + w, static_cast<i32>(in.word()));
    kKinds[kinds[i]].init(a);
  }
  const u32 own = take(16), theirs = take(16), contact = take(0x60);
  wr32(own, in.word()), wr32(theirs, in.word()), wr32(contact, in.byte() & 1);
  player_actor = actors[in.byte() % kActors];

  for (fuzz_frames frames{300, 128}; frames.more(in);) {
    frame_counter = static_cast<i32>(in.word());
    for (u32 i = 0; i < kActors; ++i) {
      const u32 a = actors[i];
      if ((actor_at(a)->flags & kActorRemoved) != 0) continue;
      if (kKinds[kinds[i]].update != nullptr) kKinds[kinds[i]].update(a);
      if (kKinds[kinds[i]].contact != nullptr && (in.byte() & 3) == 0) {
        actor* r = actor_at(a);
        r->contact_kind = own, r->contact_info = (in.byte() & 1) != 0 ? theirs : in.word();
        r->partner = player_actor;
        kKinds[kinds[i]].contact(a, contact);
      }
    }
  }
  mach_leave();
  return 0;
}
