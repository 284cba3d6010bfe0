/*
 * Pickups and small collectibles each pass from an idle phase to a taken one, started by contact,
 * and remove themselves when the taken animation ends. For a pickup, state tells the phases apart
 * and local1 is the frame fraction in both; a small collectible uses local1 as its taken flag.
 * Drawing a pickup rewrites its animation and frame, so the glow comes first and the item is set
 * up again after it. Small collectibles share a chain counter and timer, which contact raises and
 * their updates run down.
 */
#include "game/objects/pickups.h"

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/flow/flow.h"    // frame_counter
#include "game/flow/loader.h"  // player_common_set
#include "game/objects/diag.h"
#include "game/objects/pending.h"
#include "game/objects/snapshot.h"
#include "game/platform/voice.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

namespace {

// The kind's first animation; a kind past the table is refused as broken level data.
i32 animation_base(const actor* r, const char* routine) {
  const i32 kind = r->local0;
  if (kind < 0 || kind >= static_cast<i32>(kPickupKinds))
    objects_refuse("%s: actor type %d: pickup kind %d is none of 0-%u", routine, r->type, kind,
                   kPickupKinds - 1);
  return pickup_animation_base.get(static_cast<u32>(kind));
}

void take(actor* r) {
  r->state = 1;
  r->anim = wadd(animation_base(r, "pickup"), kPickupTakenAnimation);
  r->frame = 0;
  // The idle phase used local1 as its fraction too, so it is cleared to give the first taken frame
  // its full time.
  r->local1 = 0;
}

void draw_layer(u32 a, i32 frame, u32 colours) {
  actor* r = actor_at(a);
  // Overwrites frame and colours without restoring them; the callers have to put back what they
  // still need.
  r->frame = frame;
  r->effect_value = static_cast<i32>(colours);
  sprite_draw_actor_simple(a);
}

}  // namespace

void pickup_init(u32 a) {
  actor* r = actor_at(a);
  // Called for its range check alone, before the kind indexes the cue table below.
  animation_base(r, "pickup_init");
  // Bit 1 or bit 2 of local7 brings gravity, but pickup_update moves the item only for bit 2. Bit
  // 1 makes pickup_draw spin it.
  if ((r->local7 & 3) != 0) r->ay = pickup_gravity, r->vy_limit = pickup_fall_limit;
  r->sprite_set = player_common_set;
  if (pickup_screen_fixed != 0) {
    // The offset from the camera is kept so that pickup_update can put the item back at the same
    // place on the screen as the camera moves.
    r->local5 = wsub(r->x, camera_position_x);
    r->local6 = wsub(r->y, camera_position_y);
  }
  const i32 kind = r->local0;
  if (kind >= 1) {
    const u32 at = pickup_cue_labels + 4 * static_cast<u32>(kind);
    if (!pe_image_holds(at, 4))
      hle_fatal("pickup_init: cue table word 0x%08X lies outside the executable", at);
    const u32 label = rd32(at);
    switch (label) {
      case kPickupCueAlternateA:
        voice_queue_group((random_bit() & 1) != 0 ? 75 : 92);
        break;
      case kPickupCueAlternateB:
        voice_queue_group((random_bit() & 1) != 0 ? 93 : 76);
        break;
      case kPickupCue78:
        voice_queue_group(78);
        break;
      case kPickupCue82:
        voice_queue_group(82);
        break;
      case kPickupCueNone:
        break;
      default:
        hle_fatal("pickup_init: kind %d jumps to 0x%08X, none of the cue labels", kind, label);
    }
  }
  if (player_health < player_max_health) voice_queue_group(69);
}
RECOMP_CDECL(0x435AB0, pickup_init);

void pickup_update(u32 a) {
  object_snapshot(a);
  if (camera_cull_actor(a) != 0) return;
  actor* r = actor_at(a);
  if (r->state == 0) {
    // Goes straight to the taken animation, without the sound and the player_take_item call of
    // pickup_contact.
    if (pickup_instant_take != 0) {
      take(r);
      return;
    }
    if (pickup_screen_fixed != 0) {
      r->x = wadd(camera_position_x, r->local5);
      r->y = wadd(camera_position_y, r->local6);
    }
    player_proximity_voice(a, 69);
    r->sprite_set = player_common_set;
    r->local1 = wadd(r->local1, pickup_idle_rate);
    // A step needs more than 0x10000. At a rate of 0x8000 from zero, the first comes on the third
    // update and later ones on every second. local2 counts the steps and picks the glow layer.
    if (r->local1 > 0x10000) {
      r->local1 = wsub(r->local1, 0x10000);
      r->local2 = wadd(r->local2, 1);
    }
    if ((r->local7 & 2) != 0) {
      actor_integrate_x(a);
      actor_integrate_y(a);
      const i32 offset = pickup_ground_offset;
      if (actor_snap_to_ground_offset(a, offset) != 0) {
        // The smaller value wins, and negative is upwards. With base 0 and limit -0x20000, a fall
        // at 0x40000 rebounds at -0x40000, while a slow one at 0x10000 still gets -0x20000.
        const i32 bounce = wsub(pickup_bounce_base, r->vy), limit = pickup_bounce_limit;
        r->vy = bounce < limit ? bounce : limit;
        actor_land_on_ground(level_record, a);
        // Landing puts the item on the ground itself, so the offset is taken off again to keep it
        // hovering.
        r->y = wsub(r->y, offset);
      }
    }
    r->anim = 0;
    r->frame = r->local0;
  } else if (r->state == 1) {
    r->local1 = wadd(r->local1, pickup_taken_rate);
    if (r->local1 > 0x10000) {
      r->local1 = wsub(r->local1, 0x10000);
      // Tested when a step is due, so frame 4 stays for its full time before the removal.
      if (r->frame == 4) {
        actor_remove_auto(a);
        return;
      }
      r->frame = wadd(r->frame, 1);
    }
  }
}
RECOMP_CDECL(0x435760, pickup_update);

void pickup_draw_glow(u32 a) {
  actor* r = actor_at(a);
  const i32 kept = r->effect_value;
  r->anim = wadd(animation_base(r, "pickup_draw_glow"), 1);
  draw_layer(a, 2, pickup_glow_base);
  // Over the base layer the steps 0 to 3 add nothing, dim, bright and dim, which makes the glow
  // pulse.
  switch (r->local2 & 3) {
    case 2:
      draw_layer(a, 1, pickup_glow_bright);
      break;
    case 1:
    case 3:
      draw_layer(a, 0, pickup_glow_dim);
      break;
    default:
      break;
  }
  r->effect_value = kept;
}
RECOMP_CDECL(0x435A10, pickup_draw_glow);

void pickup_draw(u32 a) {
  actor* r = actor_at(a);
  if (r->state == 0) {
    pickup_draw_glow(a);
    r->frame = r->local0;
    r->anim = 0;
    if ((r->local7 & 1) != 0) {
      // The mask drops the fraction and wraps the angle after 0xFF0000, so just the whole part of
      // the rate counts: 0x28000 turns it by 0x20000 per draw.
      r->local4 = static_cast<i32>(static_cast<u32>(wadd(r->local4, pickup_spin_rate)) & 0xFF0000);
      r->angle = r->local4;
      sprite_draw_actor(a);
      r->angle = 0;
    } else {
      sprite_draw_actor_simple(a);
    }
  } else if (r->state == 1) {
    sprite_draw_actor_simple(a);
  }
}
RECOMP_CDECL(0x435980, pickup_draw);

void pickup_contact(u32 a, u32 contact) {
  actor* r = actor_at(a);
  // The state test stops a second take while the taken animation still plays.
  if (rd32(contact) == 0 || r->state != 0) return;
  if (!guest_span_ok(r->contact_info, 2) || rd16(r->contact_info) != 1) return;
  take(r);
  sfx_play_at_actor_fixed(a, 144);
  const i32 type = r->type;
  // player_take_item sees the health type during the call whatever the actor's own type is, which
  // is put back right after.
  r->type = kPickupHealthType;
  player_take_item(a);
  actor_at(a)->type = type;
}
RECOMP_CDECL(0x4356E0, pickup_contact);

void pickup_set_animation_1(u32 a) { actor_at(a)->anim = 1; }
RECOMP_CDECL(0x435B90, pickup_set_animation_1);

void small_collectible_update(u32 a) {
  object_snapshot(a);
  if (camera_cull_actor(a) != 0) return;
  const i32 now = frame_counter;
  // The timer is shared, so only the first small collectible updated in a frame may tick it;
  // otherwise ten of them would end a chain ten times as fast.
  if (now != chain_last_frame) {
    chain_last_frame = now;
    if (chain_timer > 0) {
      chain_timer = chain_timer - 1;
      if (chain_timer == 0) chain_count = 0;
    }
  }
  actor* r = actor_at(a);
  if (r->local1 != 0) {
    // Once taken, the frame moves on each update and the actor goes after frame 11. Idle frames
    // last three updates.
    if (r->frame == 11) {
      actor_remove_auto(a);
      return;
    }
    r->frame = wadd(r->frame, 1);
  } else {
    r->local0 = wsub(r->local0, 1);
    if (r->local0 < 0) {
      r->local0 = 2;
      r->frame = wadd(r->frame, 1);
    }
  }
}
RECOMP_CDECL(0x435BA0, small_collectible_update);

void small_collectible_draw(u32 a) { sprite_draw_actor_simple(a); }
RECOMP_CDECL(0x435CB0, small_collectible_draw);

void small_collectible_contact(u32 a, u32 contact) {
  actor* r = actor_at(a);
  if (rd32(contact) == 0 || r->local1 != 0) return;
  sfx_play_at_actor_fixed(a, 227);
  level_pickup_tally = wadd(level_pickup_tally, 1);
  player_collectibles = wadd(player_collectibles, 1);
  chain_count = wadd(chain_count, 1);
  // Each take restarts the full time, so a chain lasts as long as the gaps between takes stay
  // short enough.
  chain_timer = kChainFrames;
  r->local1 = 1;
  r->anim = 0, r->frame = 0;
  r->flags |= kActorNoRearm;
  // The tests overlap: takes 1 to 9 play 80 and 18, from the 10th on it is 65, and from the 20th
  // on 84 is requested before 65.
  if (chain_count >= 20) voice_play(84);
  if (chain_count > 9) {
    voice_play(65);
  } else {
    voice_play(80);
    voice_play(18);
  }
}
RECOMP_CDECL(0x435CC0, small_collectible_contact);

namespace {
// The update's second entry, reached only by its own jumps.
[[noreturn]] void pickup_update_interior(u32 entry) {
  hle_fatal("pickup_update: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x43594F, pickup_update_interior);
