// The four shots and their victims on fuzzed frames, boxes, hit-rectangle lists, palettes,
// trees and ramps: ten actors (shots of every kind and victims hanging in small trees) with
// fuzzed fields, contacts of the four shots against fuzzed partners and rectangle kinds, then
// up to 150 frames (while the input lasts and 64 after) of updates and draws through the handler words. The
// ground, the tile flags and the solid step answer from the input. Every handler ends, inside guest memory.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/placed_frame.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/objects/burning.h"
#include "game/objects/effects.h"
#include "game/objects/freeze.h"
#include "game/objects/shots.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kActors = 10, kAnims = 4, kFrames = 3;
constexpr u32 kVictimType = 50, kShotType = 60;

fuzz_reader g_in{nullptr, 0};

// The handler sets: notify, update, contact.
constexpr u32 kShotSets[4][3] = {{0x431DC0, 0x431E00, 0x432390},
                                 {0x432650, 0x432680, 0x4329F0},
                                 {0x432A70, 0x432AB0, 0x433170},
                                 {0x433380, 0x4333C0, 0x433520}};

}  // namespace

extern "C" {
u32 __wrap__Z17tile_ground_aheadj(u32) { return g_in.byte() % 8 == 0 ? 1 : 0; }
u32 __wrap__Z19level_tile_flags_atii(i32, i32) { return g_in.byte() % 4 == 0 ? 0x80000000u : 0; }
void __wrap__Z18solid_contact_stepjj(u32, u32) {}
u32 __wrap__Z10voice_playj(u32) { return 0; }
void __wrap__Z23sfx_play_at_actor_fixedjj(u32, u32) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  g_in = fuzz_reader{data, size};
  fuzz_reader& in = g_in;
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };

  // Palettes of 16 and 256 colours, a ramp per mode ended within 64 colours.
  const u32 pal16 = take(4 + 32) + 4, pal256 = take(4 + 512) + 4;
  wr8(pal16 - 4, 0), wr8(pal256 - 4, 1);
  for (u32 j = 0; j < 256; ++j) wr16(pal256 + 2 * j, static_cast<u16>(in.byte() * 3));
  for (u32 m = 0; m < burn_ramp_table.size(); ++m) {
    const u32 n = in.byte() % 64, ramp = take(4 + 2 * n + 2);
    for (u32 i = 0; i < n; ++i) wr16(ramp + 4 + 2 * i, static_cast<u16>(in.byte() | 0x100));
    wr16(ramp + 4 + 2 * n, kBurnRampEnd);
    burn_ramp_table.set(m, ramp);
  }
  for (u32 w = 0; w < 8 * 4; ++w) wr32(frost_particle_table.addr + 4 * w, in.word() & 0x00FFFFFF);
  for (u32 w = 0; w < 15 * 2; ++w) wr32(frost_fragment_table.addr + 4 * w, in.word() & 0x00FFFFFF);

  // Frames with fuzzed boxes, hit-rectangle lists (each ended) and pieces of either palette.
  std::vector<u32> anim_slots;
  for (u32 a = 0; a < kAnims; ++a) {
    const u32 slots = take(4 * (kFrames + 1));
    for (u32 f = 0; f < kFrames; ++f) {
      const u32 frame = take(36);
      for (u32 w = 0; w < 4; ++w) wr32(frame + 4 * w, in.word() & 0x00FFFFFC);
      const u32 rects = in.byte() % 5;
      if (rects > 0) {
        const u32 list = take(16 * (rects + 1));
        for (u32 w = 0; w < 4 * rects; ++w) wr32(list + 4 * w, in.word() & 0x803FFFFF);
        for (u32 r = 0; r < rects; ++r)
          if (rd32(list + 16 * r) == kHitboxListEnd) wr32(list + 16 * r, 0);
        wr32(list + 16 * rects, kHitboxListEnd);
        wr32(frame + 16, list);
      }
      const u8 pieces = in.byte() % 4;
      if (pieces > 0) {
        const u32 piece = take(20), list = take(8);
        wr32(piece + 12, pieces == 1 ? 0 : pieces == 2 ? pal16 : pal256);
        wr32(list, piece);
        wr32(frame + offsetof(sprite_frame, pieces), list);
      }
      wr32(slots + 4 * f, frame);
    }
    anim_slots.push_back(slots);
  }
  const u32 anims = take(4 * (kAnims + 1)), set = take(sizeof(sprite_set));
  for (u32 a = 0; a < kAnims; ++a) wr32(anims + 4 * a, anim_slots[a]);
  guest_write(set, sprite_set{anims, 0, 0, static_cast<i32>(kAnims), 0});
  player_common_set = set;
  guest_write(actor_type_table + 24 * kEffectType, actor_type_entry{0, 0, 0, 0, 0, 7});
  guest_write(actor_type_table + 24 * kVictimType, actor_type_entry{0, 0, 0, 0, 0, 2});
  guest_write(actor_type_table + 24 * kShotType, actor_type_entry{0, 0, 0, 0, 0, 2});
  guest_write(actor_type_table + 24 * 37, actor_type_entry{0, 0, 0, 0, 0, 2});

  // Victims in trees (each parent an earlier one) and shots of fuzzed kinds.
  u32 actors[kActors] = {};
  int kinds[kActors] = {};
  for (u32 i = 0; i < kActors; ++i) {
    kinds[i] = static_cast<int>(in.byte() % 6) - 2;  // below 0: a victim
    const u32 type = kinds[i] >= 0 ? kShotType : (in.byte() & 1) != 0 ? 37 : kVictimType;
    const i32 x = static_cast<i32>(in.word() & 0x1FFFFFF);
    const i32 y = static_cast<i32>(in.word() & 0x1FFFFFF);
    const u32 a = actor_spawn(type, x, y, set);
    if (a == 0) std::abort();
    actors[i] = a;
    actor* r = actor_at(a);
    r->anim = static_cast<i32>(in.byte() % (kAnims + 1)) - 1;
    r->frame = static_cast<i32>(in.byte() % (kFrames + 2)) - 1;
    r->flags |= in.word() & (0xC0000000u | kActorShotVulnerable | 0xFF0u);
    r->flags2 |= in.word() & (kActor2Transform | kActor2BurnProof | kActor2KeepAfterBurn);
    r->vx = static_cast<i32>(in.word()), r->vy = static_cast<i32>(in.word());
    r->vx_limit = static_cast<i32>(in.word()), r->vy_limit = static_cast<i32>(in.word());
    r->angle = static_cast<i32>(in.word());
    if (kinds[i] >= 0) {
      recomp_icall(kShotSets[kinds[i]][0], {a, 0});
      r->update = kShotSets[kinds[i]][1];
      r->contact = kShotSets[kinds[i]][2];
      r->draw = 0x431F90;
    } else if (i > 0 && (in.byte() & 1) != 0) {
      const u32 parent = actors[in.byte() % i];
      r->parent = parent;
      r->next_sibling = actor_at(parent)->first_child;
      actor_at(parent)->first_child = a;
    }
  }
  if ((in.byte() & 1) != 0) player_actor = actors[in.byte() % kActors];
  const u32 contact = take(sizeof(contact_record)), rect = take(16);

  for (fuzz_frames frames{150, 64}; frames.more(in);) {
    frame_counter = static_cast<i32>(frames.frame - 1);
    // A contact of one actor with another through a fuzzed partner rectangle.
    const u32 a = actors[in.byte() % kActors], partner = actors[in.byte() % kActors];
    actor* r = actor_at(a);
    // The collision pass never pairs an actor with itself.
    if (a != partner && (r->flags & kActorRemoved) == 0 && r->contact != 0 &&
        (actor_at(partner)->flags & kActorRemoved) == 0) {
      contact_record c{};
      c.touching = in.byte() % 4 != 0 ? 1 : 0;
      c.turned = 1;
      guest_write(contact, c);
      wr32(rect, in.byte() % 10);
      r->partner = partner;
      r->contact_info = rect;
      r->contact_kind = rect;
      recomp_icall(r->contact, {a, contact});
    }
    // Every live actor of the lists updates, then draws.
    for (const bool drawing : {false, true})
      for (u32 n = 0; n < kActorLists; ++n) {
        const u32 end = actor_list_header(n) + 4;
        for (u32 e = actor_lists.get(n).head, k = 0; e != end && e != 0 && k < kActorPoolSize; ++k) {
          const u32 following = actor_at(e)->next;
          const actor* o = actor_at(e);
          if ((o->flags & kActorRemoved) == 0) {
            if (o->type == static_cast<i32>(kEffectType)) {
              if (!drawing) effect_particle_update(e);
            } else {
              const u32 handler = drawing ? o->draw : o->update;
              if (handler != 0) recomp_icall(handler, {e});
            }
          }
          e = following;
        }
      }
    actor_free_removed();
  }
  mach_leave();
  return 0;
}
