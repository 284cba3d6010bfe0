// The effect, burst and static-noise handlers and the vector tables on fuzzed actor fields,
// frames and boxes: eight actors (effects and static-drawn parts of a small tree) with fuzzed
// fields, a fuzzed intensity table and contact boxes, run for up to 80 frames (while the input
// lasts and 32 after). Every handler ends, inside guest memory.
// Rate: the effect particles update and draw every frame, up to 80 frames.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/effects.h"
#include "game/objects/static_noise.h"
#include "game/objects/vectors.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kActors = 8, kAnims = 4, kFrames = 3;

using reader = fuzz_reader;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };

  // A sprite set of frames with fuzzed boxes; the two actor types draw through nothing.
  std::vector<u32> anim_slots;
  for (u32 a = 0; a < kAnims; ++a) {
    const u32 slots = take(4 * (kFrames + 1));
    for (u32 f = 0; f < kFrames; ++f) {
      const u32 frame = take(36);
      for (u32 w = 0; w < 4; ++w) wr32(frame + 4 * w, in.word() & 0x00FFFFFF);
      wr32(slots + 4 * f, frame);
    }
    anim_slots.push_back(slots);
  }
  const u32 anims = take(4 * (kAnims + 1)), set = take(sizeof(sprite_set));
  for (u32 a = 0; a < kAnims; ++a) wr32(anims + 4 * a, anim_slots[a]);
  guest_write(set, sprite_set{anims, 0, 0, static_cast<i32>(kAnims), 0});
  player_common_set = set;
  guest_write(actor_type_table + 24 * kEffectType, actor_type_entry{0, 0, 0, 0, 0, 7});
  guest_write(actor_type_table + 24 * 40, actor_type_entry{0, 0, 0, 0, 0, 2});
  for (u32 t = 0; t < kStaticSteps; ++t) static_intensity_table.set(t, in.byte() % 4 == 0 ? 0 : in.byte());
  wr32(spark_growth.addr, in.word() & 0xFFFF);
  wr32(spark_lifetime.addr, in.byte());
  for (u32 i = 0; i < 2 * 17 * 17 + 1; i += 7) wr32(direction_table_centre - 576 + 4 * (i % 289), in.byte());

  // The actors: fuzzed fields; each later one may hang below an earlier one.
  u32 actors[kActors] = {};
  for (u32 i = 0; i < kActors; ++i) {
    const bool effect = (in.byte() & 1) != 0;
    const i32 x = static_cast<i32>(in.word());
    const i32 y = static_cast<i32>(in.word());
    const u32 a = actor_spawn(effect ? kEffectType : 40, x, y, set);
    if (a == 0) std::abort();
    actors[i] = a;
    actor* r = actor_at(a);
    r->anim = static_cast<i32>(in.byte() % (kAnims + 1)) - 1;
    r->frame = static_cast<i32>(in.byte() % (kFrames + 2)) - 1;
    r->flags |= in.word() & 0xC000C000u;
    r->flags2 |= in.byte() & (kActor2StaticProof | kActor2Transform);
    r->state = static_cast<i32>(in.byte());
    for (u32 w = 0; w < 8; ++w) guest_write<i32>(a + 152 + 4 * w, static_cast<i32>(in.word()));
    r->vx = static_cast<i32>(in.word()), r->vy = static_cast<i32>(in.word());
    r->vx_limit = static_cast<i32>(in.word()), r->vy_limit = static_cast<i32>(in.word());
    r->timer = static_cast<i32>(in.byte()) - 8;
    r->angle = static_cast<i32>(in.word());
    r->scale_x = static_cast<i32>(in.word()), r->scale_y = static_cast<i32>(in.word());
    if (i > 0 && (in.byte() & 1) != 0) {
      const u32 parent = actors[in.byte() % i];
      r->parent = parent;
      r->next_sibling = actor_at(parent)->first_child;
      actor_at(parent)->first_child = a;
    }
    if (!effect) {
      switch (in.byte() % 3) {
        case 0:
          actor_start_static_draw(a);
          break;
        case 1:
          actor_start_static_vanish(a);
          break;
        default:
          break;
      }
    }
  }
  if ((in.byte() & 1) != 0) player_actor = actors[0];
  const u32 contact = take(0x60);
  for (u32 w = 0; w < 24; ++w) wr32(contact + 4 * w, in.word());
  const u32 words = take(8);

  for (fuzz_frames frames{80, 32}; frames.more(in);) {
    frame_counter = static_cast<i32>(frames.frame - 1);
    for (const u32 a : actors) {
      actor* r = actor_at(a);
      if ((r->flags & kActorRemoved) != 0) continue;
      if (r->type == kEffectType)
        effect_particle_update(a);
      else if (r->draw != 0)
        recomp_icall(r->draw, {a});
    }
    const u8 op = in.byte();
    const u32 a = actors[op % kActors];
    if ((actor_at(a)->flags & kActorRemoved) != 0) continue;
    switch (op >> 5) {
      case 0:
        particle_burst(a, op & 1);
        break;
      case 1:
        effect_spawn_at_actor_box(a, (op & 1) != 0 ? contact : 0);
        break;
      case 2:
        if (actor_at(a)->type != kEffectType) actor_tree_static_vanish(a);
        break;
      case 3: {
        const u32 flip = in.word() & 0x80000000u;
        effect_spawn_puff(actor_at(a)->x, actor_at(a)->y, flip, static_cast<i32>(in.word()), 8);
        break;
      }
      case 4:
        wr32(words, in.word()), wr32(words + 4, in.word());
        vector_scale_to_step(words, words + 4);
        vector_direction_lookup(static_cast<i32>(rd32(words)), static_cast<i32>(rd32(words + 4)));
        {
          const i32 dx = static_cast<i32>(in.word());
          vector_table_lookup(dx, static_cast<i32>(in.word()));
        }
        break;
      default:
        break;
    }
    // Spawned particles run too: once a frame, every live effect in the lists.
    for (u32 n = 0; n < kActorLists; ++n) {
      const u32 end = actor_list_header(n) + 4;
      for (u32 e = actor_lists.get(n).head, k = 0; e != end && e != 0 && k < kActorPoolSize; ++k) {
        const u32 following = actor_at(e)->next;
        bool ours = false;
        for (const u32 o : actors) ours = ours || o == e;
        if (!ours && actor_at(e)->type == kEffectType && (actor_at(e)->flags & kActorRemoved) == 0)
          effect_particle_update(e);
        e = following;
      }
    }
    actor_free_removed();
  }
  mach_leave();
  return 0;
}
