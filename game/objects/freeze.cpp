/*
 * Turns a shot that hits a vulnerable actor into a block of frost around it. The contact routine
 * freezes the victim's whole attachment tree, then reuses the shot's own record as the block,
 * which remembers the victim and counts down. From there the block ends in one of two ways: its
 * update releases the tree with the kept handlers and flags, or a shatter awards points and makes
 * the tree vanish. Both ways look the victim up again through block_victim, because it may have
 * gone in the meantime.
 */
#include "game/objects/freeze.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"  // player_actor
#include "game/actors/attachment.h"
#include "game/actors/map.h"
#include "game/actors/pending_scripts.h"  // score_award_type_points
#include "game/actors/pool.h"
#include "game/actors/sfx.h"
#include "game/collision/collision.h"
#include "game/collision/fixed.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/placed_frame.h"
#include "game/collision/solid.h"
#include "game/flow/loader.h"  // player_common_set
#include "game/movement/movement.h"
#include "game/objects/diag.h"
#include "game/objects/effects.h"
#include "game/objects/reference.h"
#include "game/objects/shots.h"
#include "game/objects/static_noise.h"
#include "game/objects/tree_walk.h"
#include "game/objects/update_frame.h"
#include "game/platform/voice.h"
#include "game/render/sprites.h"
#include "runtime/recomp.h"

namespace {

i32 field(const actor* r, u32 offset) { return guest_read<i32>(guest_addr(r) + offset); }
void set_field(actor* r, u32 offset, i32 v) { guest_write<i32>(guest_addr(r) + offset, v); }

// The block's victim while it is live, else 0.
u32 block_victim(u32 block) {
  const actor* b = actor_at(block);
  const u32 v = static_cast<u32>(field(b, frost_fields::victim));
  return object_live(v, field(b, frost_fields::victim_type)) ? v : 0;
}

// The last actor of the first-child chain (the actor itself when it has no child).
u32 deepest_first_child(u32 a) {
  // A chain without a cycle visits each pool record at most once, so kActorPoolSize steps prove a
  // cycle.
  for (u32 n = 0; actor_at(a)->first_child != 0; ++n) {
    if (n == kActorPoolSize)
      objects_refuse("shot_freeze_contact: the children of actor 0x%08X are a cycle", a);
    if (!actor_in_pool(actor_at(a)->first_child)) break;  // a script may write the link
    a = actor_at(a)->first_child;
  }
  return a;
}

// Rewrites the shot in place, so no spawn can fail here. The victim's type is recorded now because
// block_victim compares it later.
void become_frost_block(u32 shot, u32 victim) {
  actor* r = actor_at(shot);
  using f = frost_fields;
  r->update = kFrostBlockUpdateEntry;
  r->draw = kFrostBlockDrawEntry;
  r->contact = kFrostBlockContactEntry;
  r->anim = 33;
  r->frame = 0;
  r->scale_x = r->scale_y = 0x10000;
  r->angle = 0;
  r->colour_table = 0;
  set_field(r, f::shake_pending, 1);
  set_field(r, f::victim, static_cast<i32>(victim));
  set_field(r, f::victim_type, actor_at(victim)->type);
  r->effect_value = static_cast<i32>(kFrostEffect);
  set_field(r, f::countdown, kFrostCountdown);
}

// Positions are offsets from the shot as it stands now; after a freeze it has already moved to the
// victim, so the particles surround the block.
void frost_particles(u32 shot) {
  for (u32 k = 0; k < kFrostParticles; ++k) {
    const frost_particle p = frost_particle_table.get(k);
    const actor* s = actor_at(shot);
    const u32 e = actor_spawn(kEffectType, wadd(s->x, p.dx), wadd(s->y, p.dy), player_common_set);
    if (e == 0) continue;
    actor* r = actor_at(e);
    r->flags |= kActorMoveX | kActorMoveY;
    r->vx_limit = kEffectNoLimit;
    r->vy_limit = kEffectNoLimit;
    r->vx = p.vx;
    r->vy = p.vy;
    r->anim = 32;
    set_field(r, effect_fields::frames_per_step, 3);
    r->state = kEffectAnimateOnce;
    actor_place_after(e, shot);
  }
}

// Whether the point of the top edge lies in a solid tile.
bool solid_at(i32 x, i32 y) { return (level_tile_flags_at(x, y) & 0x80000000u) != 0; }

}  // namespace

// A hit that does not freeze still bursts into particles, and then the shot is removed.
void shot_freeze_contact(u32 shot, u32 contact) {
  if (rd32(contact) == 0 || collision_contact_side(shot, contact) != 0) return;
  const u32 victim = actor_at(shot)->partner;
  const bool freezes = actor_in_pool(victim) && shot_kind_hittable(shot_partner_kind(shot)) &&
                       (actor_at(victim)->flags & kActorShotVulnerable) != 0;
  if (freezes) {
    voice_play(kVoiceFreezeHit);
    sfx_play_at_actor_fixed(victim, kSoundFreezeHit);
    // Comes before the position is copied, since freezing runs attachment_to_absolute on the tree
    // and the x and y below are read after that.
    freeze_from_root(victim);
    actor* s = actor_at(shot);
    const actor* v = actor_at(victim);
    s->x = v->x;
    s->y = wsub(v->y, px(45));
    // The point 45 pixels above the victim's origin is the fallback; when its frame can be built,
    // the block takes the centre of its box instead.
    placed_frame pf{};
    if (placed_frame_build(victim, &pf) != 0) {
      s->x = wadd(pf.box_x0, wadd(wsub(pf.box_x1, pf.box_x0), 1) / 2);
      s->y = wadd(pf.box_y0, wadd(wsub(pf.box_y1, pf.box_y0), 1) / 2);
    }
    become_frost_block(shot, victim);
    actor_place_after(shot,
                      actor_at(victim)->type == kFrostBesideType ? victim : deepest_first_child(victim));
    // Registers the record again under the block's class, once its contact handler has been
    // replaced.
    collision_reregister(shot, kFrostBlockClass);
  }
  frost_particles(shot);
  // Removal comes last because the particles read the shot's position and are placed after it.
  // After a freeze the record lives on as the block.
  if (!freezes) actor_remove(shot);
}
RECOMP_CDECL(0x433170, shot_freeze_contact);

// Starting at the root means that a hit on any attached part freezes the whole tree.
void freeze_from_root(u32 a) { freeze_tree_start(object_tree_root(a, "freeze_from_root")); }
RECOMP_CDECL(0x433140, freeze_from_root);

// Keeps each actor's handlers and flags before replacing them. The tree must not be frozen
// already, or the frozen handlers would overwrite the kept ones and a release would restore those.
void freeze_tree_start(u32 root) {
  object_tree_walk(root, "freeze_tree_start", [](u32 a) {
    attachment_to_absolute(a);
    actor* r = actor_at(a);
    r->saved_handlers[kFrozenKeptUpdate] = r->update;
    r->saved_handlers[kFrozenKeptDraw] = r->draw;
    r->saved_handlers[kFrozenKeptContact] = r->contact;
    r->saved_handlers[kFrozenKeptFlags] = r->flags;
    r->update = 0;
    r->draw = kFrozenDrawEntry;
    r->contact = 0;
    collision_unregister(a);
  });
}
RECOMP_CDECL(0x4330C0, freeze_tree_start);

// Draws the actor as usual, then again with the frost effect and colours on top. Both fields are
// restored, so the actor's own look survives the freeze.
void frozen_draw(u32 a) {
  sprite_draw_actor(a);
  actor* r = actor_at(a);
  const i32 effect = r->effect_value;
  const u32 colours = r->colour_table;
  r->effect_value = static_cast<i32>(kFrozenOverlayEffect);
  r->colour_table = frost_colours;
  sprite_draw_actor(a);
  r->effect_value = effect;
  r->colour_table = colours;
}
RECOMP_CDECL(kFrozenDrawEntry, frozen_draw);

void freeze_release_from_root(u32 a) { freeze_tree_release(object_tree_root(a, "freeze_release_from_root")); }
RECOMP_CDECL(0x432D10, freeze_release_from_root);

void freeze_tree_release(u32 root) {
  object_tree_walk(root, "freeze_tree_release", [](u32 a) {
    attachment_to_relative(a);
    actor* r = actor_at(a);
    r->update = r->saved_handlers[kFrozenKeptUpdate];
    r->draw = r->saved_handlers[kFrozenKeptDraw];
    r->contact = r->saved_handlers[kFrozenKeptContact];
    // Flags go back before the registration, which takes the collision class from them. Changes
    // made to the flags during the freeze are lost.
    r->flags = r->saved_handlers[kFrozenKeptFlags];
    collision_register(a, r->collision_mask, (r->flags & kActorCollisionClassBits) >> 8,
                       r->collision_handler);
  });
}
RECOMP_CDECL(0x432C90, freeze_tree_release);

// The countdown goes from 120 to 0 in 120 updates, and the block breaks in the next one.
void frost_block_update(u32 block) {
  object_update_frame_unculled(block, [block] {
    actor* r = actor_at(block);
    using f = frost_fields;
    const i32 countdown = field(r, f::countdown);
    if (countdown != 0) {
      const i32 left = wsub(countdown, 1);
      set_field(r, f::countdown, left);
      if (left < kFrostShakeBelow) {
        const u32 victim = block_victim(block);
        // Shaking covers the values 19 down to 0. Odd values move the victim right and even ones
        // left, ten each, so it ends where it started.
        if (victim != 0) actor_at(victim)->x = wadd(actor_at(victim)->x, (left & 1) != 0 ? kPixel : -kPixel);
        // The pending mark makes the shake sound play once, not at each step.
        if (field(r, f::shake_pending) != 0) {
          sfx_play_at_actor_fixed(block, kSoundFrostShake);
          set_field(r, f::shake_pending, 0);
        }
      }
      return;
    }
    sfx_play_at_actor_fixed(block, kSoundFrostBreak);
    // The burst reads the block's position and effect, so it has to come before the block is
    // removed.
    frost_block_burst(block);
    const u32 victim = block_victim(block);
    if (victim != 0) freeze_release_from_root(victim);
    actor_remove(block);
  });
}
RECOMP_CDECL(kFrostBlockUpdateEntry, frost_block_update);

void frost_block_draw(u32 block) { sprite_draw_actor_simple(block); }
RECOMP_CDECL(kFrostBlockDrawEntry, frost_block_draw);

// A partner of kind 1 shatters the block. The player's contact does so as well when the left end,
// middle or right end of the block's top edge lies in a solid tile; otherwise the block acts as a
// solid.
void frost_block_contact(u32 block, u32 contact) {
  if (rd32(contact) == 0) return;
  if (shot_partner_kind(block) == 1) {
    frost_block_shatter(block);
    return;
  }
  const u32 player = player_actor;
  placed_frame pf{};
  if (player != 0 && actor_at(block)->partner == player && placed_frame_build(block, &pf) != 0) {
    if (solid_at(pf.box_x0, pf.box_y0) || solid_at(pf.box_x1, pf.box_y0) ||
        solid_at(wadd(pf.box_x0, wsub(pf.box_x1, pf.box_x0) >> 1), pf.box_y0)) {
      frost_block_shatter(block);
      return;
    }
  }
  solid_contact_step(block, contact);
}
RECOMP_CDECL(kFrostBlockContactEntry, frost_block_contact);

void frost_block_shatter(u32 block) {
  // A block already marked as removed must not burst or score a second time.
  if ((actor_at(block)->flags & kActorRemoved) != 0) return;
  sfx_play_at_actor_fixed(block, kSoundFrostBreak);
  frost_block_burst(block);
  const u32 victim = block_victim(block);
  if (victim != 0) {
    score_award_type_points(victim, 0);
    // Freezing made the attachments absolute, so they are made relative again before the tree
    // vanishes. The kept handlers are not given back.
    attachment_tree_to_relative(victim);
    actor_tree_static_vanish(victim);
  }
  actor_remove(block);
}
RECOMP_CDECL(0x432F40, frost_block_shatter);

void frost_block_burst(u32 block) {
  for (u32 k = 0; k < kFrostFragments; ++k) {
    const frost_fragment p = frost_fragment_table.get(k);
    const actor* b = actor_at(block);
    const u32 e = actor_spawn(kEffectType, b->x, b->y, player_common_set);
    if (e == 0) continue;
    actor* r = actor_at(e);
    r->flags |= kActorMoveX | kActorMoveY;
    r->vx_limit = kEffectNoLimit;
    r->vy_limit = kEffectNoLimit;
    r->vx = p.vx;
    r->vy = p.vy;
    r->ay = 0x6000;
    r->anim = 33;
    // Frame 0 is the whole block, so the fragments use frames 1 to 15 of the same animation.
    r->frame = static_cast<i32>(k + 1);
    r->effect_value = actor_at(block)->effect_value;
    // Each fragment gets two updates less than the one before it, so they disappear in turn. State
    // 64 sets none of the spin, growth or animate bits, which leaves the timer to end them.
    r->timer = 25 - 2 * static_cast<i32>(k);
    r->state = 64;
    actor_place_after(e, block);
  }
}
RECOMP_CDECL(0x432E60, frost_block_burst);
