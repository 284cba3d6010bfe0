/*
 * Runs the static effect as a chain of draw handlers, with the actor's draw word holding the phase
 * and its timer the step. Appearing goes from noise through a blend to the type's own draw
 * handler; vanishing goes from a blend through noise to removal. Handlers refresh one shared noise
 * table, at most once per frame, and draw through draw_passes. Whoever installs a phase must also
 * zero the timer, since it indexes the intensity table.
 */
#include "game/objects/static_noise.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/collision/collision.h"
#include "game/collision/fixed.h"
#include "game/objects/diag.h"
#include "game/objects/effects.h"
#include "game/objects/pending.h"
#include "game/platform/voice.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kMaxTreeRecords = kActorPoolSize;

// Entry t of the intensity table; a step outside the table ends a phase as a zero entry does.
i32 intensity(i32 t) {
  return t >= 0 && t < static_cast<i32>(kStaticSteps) ? static_intensity_table.get(t) : 0;
}
// Reads the table from its far end: step 0 gives entry 10 and step 10 gives entry 0.
i32 mirrored(i32 t) { return intensity(static_cast<i32>(kStaticSteps) - 1 - t); }

// The draw handler of the actor's type (word 2 of its type table entry).
u32 type_draw_handler(const actor* r, const char* routine) {
  // Computed in 64 bits so that a negative type, which becomes a huge unsigned index, cannot wrap
  // round to an address inside the image and pass the check.
  const u64 at = u64{actor_type_table} + u64{sizeof(actor_type_entry)} * static_cast<u32>(r->type);
  if (!pe_image_holds(at, sizeof(actor_type_entry)))
    objects_refuse("%s: actor type %d lies outside the executable's type table", routine, r->type);
  return actor_type_at(static_cast<u32>(at))->draw;
}

struct pass {
  i32 value;
  bool noise;
};

// The common frame of a phase: the noise refreshed, the actor made absolute over its parents
// and moved by the scripted camera for the passes, then put back.
void draw_passes(u32 a, std::initializer_list<pass> passes) {
  actor* r = actor_at(a);
  // A child's position is relative to its parent. With the child at 10 px and the parent at 100 it
  // is drawn at 110, then 10 is put back; without that the parent would be added again next frame.
  const i32 rel_x = r->x, rel_y = r->y;
  if (r->parent != 0) {
    i32 x = r->x, y = r->y;
    u32 p = r->parent;
    for (u32 n = 0; p != 0; ++n) {
      if (n == kMaxTreeRecords) objects_refuse("static draw: the parent chain of actor 0x%08X is a cycle", a);
      if (!actor_in_pool(p)) break;  // a script may write the link
      const actor* q = actor_at(p);
      x = wadd(x, q->x), y = wadd(y, q->y);
      p = q->parent;
    }
    r->x = x, r->y = y;
  }
  const bool transform = (r->flags2 & kActor2Transform) != 0;
  const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
  if (transform) camera_apply_projection(a);
  // Passes are drawn in list order, so a later one lands over an earlier one. The last pass leaves
  // its effect value and colour table in the record until back_to_type_draw clears them.
  for (const pass& p : passes) {
    r->effect_value = p.value;
    r->colour_table = p.noise ? static_noise_table.addr : 0;
    actor_draw_pick(a);
  }
  if (transform) r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
  r->x = rel_x, r->y = rel_y;
}

void back_to_type_draw(actor* r, const char* routine) {
  r->effect_value = 0;
  r->colour_table = 0;
  r->draw = type_draw_handler(r, routine);
  r->timer = 0;
}

void tree_vanish(u32 a, u32& visited) {
  if (++visited > kMaxTreeRecords) objects_refuse("actor_tree_static_vanish: the tree of actors is a cycle");
  actor* r = actor_at(a);
  if (actor_in_pool(r->next_sibling)) tree_vanish(r->next_sibling, visited);
  if (actor_in_pool(r->first_child)) tree_vanish(r->first_child, visited);
  // Static-proof actors keep their update and contact handlers but still get the vanish drawing
  // below; static_vanish_noise then spares them and their type's draw handler returns.
  if ((r->flags2 & kActor2StaticProof) == 0) {
    const i32 now = frame_counter;
    if (live_player()) {
      // The gap is measured from the latest vanishing, not the first. Frames 100, 110 and 120 make
      // a burst of three and play the voice, as does a single tree of three such actors. A gap of
      // 16 frames starts the count again.
      if (wsub(now, static_burst_stamp) > 15) static_burst_count = 0;
      static_burst_count = wadd(static_burst_count, 1);
      if (static_burst_count > 2) voice_play(kStaticBurstVoice);
    }
    static_burst_stamp = now;
    // With its handlers cleared and its collision entry gone, the actor no longer acts while it
    // dissolves; only the draw word carries it on to its removal.
    r->update = 0;
    r->contact = 0;
    collision_unregister(a);
  }
  actor_start_static_vanish(a);
}

}  // namespace

void actor_start_static_draw(u32 a) {
  actor* r = actor_at(a);
  r->draw = kStaticAppearNoiseEntry;
  r->timer = 0;
}
RECOMP_CDECL(0x4372F0, actor_start_static_draw);

void actor_start_static_vanish(u32 a) {
  actor* r = actor_at(a);
  r->draw = kStaticVanishBlendEntry;
  r->timer = 0;
}
RECOMP_CDECL(0x437310, actor_start_static_vanish);

u32 actor_tree_static_vanish_records(u32 a) {
  u32 visited = 0;
  tree_vanish(a, visited);
  return visited;
}

void actor_tree_static_vanish(u32 a) { actor_tree_static_vanish_records(a); }
RECOMP_CDECL(0x437330, actor_tree_static_vanish);

void static_noise_refresh() {
  const i32 now = frame_counter;
  // Actors drawn in the same frame share one noise pattern. Without this test each of them would
  // use up another 255 random bits.
  if (now == static_noise_stamp) return;
  static_noise_stamp = now;
  static_noise_header = kStaticNoiseHeader;
  static_noise_table.set(0, 0);
  for (u32 i = 1; i < static_noise_table.size(); ++i)
    static_noise_table.set(i, (random_bit() & 1) != 0 ? 0 : kStaticWhite);
}
RECOMP_CDECL(0x436CF0, static_noise_refresh);

void actor_draw_pick(u32 a) {
  const actor* r = actor_at(a);
  if ((r->flags2 & kActor2Transform) != 0 || r->angle != 0)
    sprite_draw_actor(a);
  else
    sprite_draw_actor_simple(a);
}
RECOMP_CDECL(0x436CB0, actor_draw_pick);

void static_appear_noise(u32 a) {
  static_noise_refresh();
  actor* r = actor_at(a);
  const i32 v = intensity(r->timer);
  if (v == 0) {
    // The next phase is called at once, so the changeover leaves no frame undrawn. The timer must
    // be zeroed first because the blend starts reading the table from it.
    r->draw = kStaticAppearBlendEntry;
    r->timer = 0;
    static_appear_blend(a);
    return;
  }
  r->timer = wadd(r->timer, 1);
  draw_passes(a, {{v, true}});
}
RECOMP_CDECL(kStaticAppearNoiseEntry, static_appear_noise);

void static_appear_blend(u32 a) {
  static_noise_refresh();
  actor* r = actor_at(a);
  const i32 t = r->timer;
  if (intensity(t) == 0) {
    back_to_type_draw(r, "static_appear_blend");
    if (r->draw != 0) recomp_icall(r->draw, {a});
    return;
  }
  // The plain picture follows the table forwards while the noise follows it backwards: step 3 uses
  // entry 3 for the picture and entry 7 for the noise.
  draw_passes(a, {{intensity(t), false}, {mirrored(t), true}});
  r->timer = wadd(t, 1);
}
RECOMP_CDECL(kStaticAppearBlendEntry, static_appear_blend);

void static_vanish_blend(u32 a) {
  static_noise_refresh();
  actor* r = actor_at(a);
  const i32 t = r->timer;
  if (intensity(t) == 0) {
    r->timer = 0;
    r->draw = kStaticVanishNoiseEntry;
    static_vanish_noise(a);
    return;
  }
  r->timer = wadd(t, 1);
  draw_passes(a, {{mirrored(t), false}, {intensity(t), true}});
}
RECOMP_CDECL(kStaticVanishBlendEntry, static_vanish_blend);

void static_vanish_noise(u32 a) {
  static_noise_refresh();
  actor* r = actor_at(a);
  // The unsigned cast makes a negative timer end the phase as well. Here the step count alone ends
  // it, not a zero entry, so all 11 steps are drawn.
  const u32 t = static_cast<u32>(r->timer);
  if (t >= kStaticSteps) {
    back_to_type_draw(r, "static_vanish_noise");
    if ((r->flags2 & kActor2StaticProof) == 0) actor_remove_auto(a);
    return;
  }
  r->timer = static_cast<i32>(t + 1);
  draw_passes(a, {{mirrored(static_cast<i32>(t)), true}});
}
RECOMP_CDECL(kStaticVanishNoiseEntry, static_vanish_noise);
