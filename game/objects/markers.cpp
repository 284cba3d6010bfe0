/*
 * Contact handlers here record progress, and the update and draw handlers then play out the result
 * frame by frame. A touched restart marker stores its number for the level and goes to state 1;
 * its update picks the code for each state through a table in the executable image and at one
 * point spawns a flash actor. That flash is driven by its own draw handler, and g_flash_active
 * links the two: the marker's update sets it, the flash clears it when it ends, and a waiting
 * marker holds until then. A touched collectible is queued as pending and then removed, or, when
 * local5 is nonzero, counts down in local6 to the end of the level.
 */
#include "game/objects/markers.h"

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/actors/tracks.h"  // activation_spawning_start_keys
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/flow/loader.h"  // player_common_set
#include "game/objects/diag.h"
#include "game/objects/effects.h"
#include "game/objects/pending.h"
#include "game/objects/progress.h"
#include "game/objects/snapshot.h"
#include "game/objects/static_noise.h"
#include "game/platform/voice.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// Also cleared by restart_marker_init during a start key spawn, so a flash cut short by a level
// start can't hold the markers back.
u32 g_flash_active = 0;
// Written when an exit collectible's countdown runs out, from that actor's local3.
i32 g_level_end_value = 0;
void markers_reset() { g_flash_active = 0, g_level_end_value = 0; }
TOV_ON_RESET(markers_reset);

constexpr u32 kMarkerVoice = 74;

// Restart points are indexed by level_restart_id, while collectible bits and level progress go by
// level_current_id. The two slots can differ, so they must not be swapped.
u32 restart_slot(const char* routine) {
  return objects_level_index(level_restart_id, "level_restart_id", routine);
}
u32 current_slot(const char* routine) {
  return objects_level_index(level_current_id, "level_current_id", routine);
}

// The partner of a real contact touched the marker's hit box 1 (and, for markers, is the player).
bool touched_box_one(const actor* r) {
  return guest_span_ok(r->contact_info, 2) && rd16(r->contact_info) == 1;
}

// The frame timer passes the marker period: the frame advances.
bool animate(actor* r) {
  // The counter has to exceed the period, so a frame lasts period + 1 calls: with a period of 3,
  // calls one to three return false and the fourth advances the frame.
  r->local1 = wadd(r->local1, 1);
  if (r->local1 <= restart_marker_period) return false;
  r->local1 = 0;
  r->frame = wadd(r->frame, 1);
  return true;
}

void check_in_image(u32 at, u32 bytes, const char* routine) {
  if (!pe_image_holds(at, bytes))
    hle_fatal("%s: switch table entry 0x%08X lies outside the executable", routine, at);
}
u32 image_byte(u32 at, const char* routine) {
  check_in_image(at, 1, routine);
  return rd8(at);
}
u32 image_word(u32 at, const char* routine) {
  check_in_image(at, 4, routine);
  return rd32(at);
}

}  // namespace

u32 restart_flash_active() { return g_flash_active; }
i32 level_end_value() { return g_level_end_value; }

void restart_marker_init(u32 a) {
  actor* r = actor_at(a);
  // In this mode the marker only supplies a position: the one whose number equals the checkpoint
  // writes the start words, and the actor is despawned whether it matched or not.
  if (activation_spawning_start_keys != 0) {
    g_flash_active = 0;
    if (r->local7 == checkpoint_number) {
      player_entry_x = r->x, player_entry_y = r->y;
      // The entry point keeps the marker's own height while the start lies 32 pixels lower, so the
      // entry words must be written before y moves.
      r->y = wadd(r->y, px(32));
      player_start_x = r->x, player_start_y = r->y;
      level_start_kind = 1;
      const i32 d = actor_ground_distance(level_record, a);
      // The limit is just under 90 pixels in 16.16. Ground at d = 0x100000 lowers the start by 16
      // more pixels; ground farther off, above or below, leaves the start where it is.
      if (d <= 0x59FFFF && d >= -0x59FFFF) player_start_y = wadd(player_start_y, d);
    }
    actor_despawn(a);
    return;
  }
  // This marker is already the level's restart point. If the player starts from it, it enters
  // state 1 as after a touch and plays its sequence again; otherwise it goes straight to state 3,
  // where the activation animation ends.
  if (r->local7 == restart_points.get(restart_slot("restart_marker_init"))) {
    r->frame = 0;
    if (player_start_x >= 0 && level_start_kind == 1 && level_restart_word != 0) {
      r->local1 = 0, r->local2 = 0;
      r->anim = 0;
      r->state = 1;
    } else {
      r->state = 3;
      r->anim = 2;
    }
  } else {
    voice_queue_group(kMarkerVoice);
  }
}
RECOMP_CDECL(0x41A6F0, restart_marker_init);

void restart_marker_contact(u32 a, u32 contact) {
  actor* r = actor_at(a);
  // A zero first word means no contact took place, and the partner has to be nonzero before its
  // flags are read below.
  if (rd32(contact) == 0 || !touched_box_one(r) || r->partner == 0) return;
  if (((actor_at(r->partner)->flags & kActorCollisionClassBits) >> 8) != 2) return;
  // Zero can't serve as a marker number, because collectible_update writes 0 to clear the restart
  // point.
  if (r->local7 <= 0) {
    objects_debug("restart marker at %d, %d has no number", r->x >> 16, r->y >> 16);
    return;
  }
  const u32 slot = restart_slot("restart_marker_contact");
  // Standing on the current marker returns here, before the voice and the animation would start
  // over.
  if (r->local7 == restart_points.get(slot)) return;
  // The stored number is a byte while the comparisons use the whole of local7, so marker numbers
  // range from 1 to 255.
  restart_points.set(slot, static_cast<u8>(r->local7));
  voice_play(kMarkerVoice);
  r->local1 = 0, r->local2 = 0;
  r->frame = 0, r->anim = 0;
  r->state = 1;
}
RECOMP_CDECL(0x41AB10, restart_marker_contact);

void restart_marker_update(u32 a) {
  if (camera_cull_actor(a) != 0) return;
  actor* r = actor_at(a);
  const u32 state = static_cast<u32>(r->state);
  // The unsigned cast turns a negative state into a huge one, so this single test guards the table
  // read against both ends.
  if (state >= kMarkerStates) return;
  // The lookup has two steps: the state's byte is an index into the label words. A byte of 2, for
  // instance, selects the word at labels + 8.
  const u32 pick = image_byte(restart_marker_state_bytes + state, "restart_marker_update");
  const u32 label = image_word(restart_marker_state_labels + 4 * pick, "restart_marker_update");
  switch (label) {
    case kMarkerLabelAnimateIn:
      animate(r);
      // State 10 lies past the table's states, so later updates return early and the marker rests
      // on animation 1. A touch can still move it to state 1.
      if (r->frame > 7) r->state = 10, r->anim = 1, r->frame = 0;
      break;
    case kMarkerLabelActivate:
      // Waits for restart_flash_draw to clear the flag, so the activation animation follows the
      // flash instead of running under it.
      if (g_flash_active != 0) break;
      // local3 is a latch: without it the sound would restart on each update of this state.
      if (r->local3 == 0) {
        r->local3 = 1;
        sfx_play_at_actor_fixed(a, 196);
      }
      animate(r);
      if (r->frame > 8) r->state = 3, r->frame = 0, r->anim = 2;
      break;
    case kMarkerLabelActive:
      // Touching another marker changes the stored number, and this one then drops back to state 0
      // by itself.
      if (r->local7 != restart_points.get(restart_slot("restart_marker_update")))
        r->state = 0, r->frame = 0, r->anim = 0;
      break;
    case kMarkerLabelFlash:
      // Fires on the update that turns the frame to 2. With a period of 3 and both counters at
      // zero, that is the eighth update.
      if (animate(r) && r->frame == 2) {
        const u32 f = actor_spawn(kEffectType, r->x, r->y, r->sprite_set);
        if (f != 0) {
          actor_at(f)->draw = kRestartFlashDrawEntry;
          actor_at(f)->anim = 3;
          actor_move_to_list(f, 9);
        }
        g_flash_active = 1;
        r->state = 2;
        sfx_play_at_actor_fixed(a, 195);
      }
      break;
    case kMarkerLabelIdle:
      break;
    default:
      hle_fatal("restart_marker_update: state %u jumps to 0x%08X, none of the marker's labels", state, label);
  }
}
RECOMP_CDECL(0x41A920, restart_marker_update);

void restart_flash_draw(u32 a) {
  actor* r = actor_at(a);
  // Each draw call runs one script word, with local0 as the position and local1 as the wait
  // counter. A word above 20 is a scale, 0 starts the first fade, 1 holds the sprite and 2 ends
  // the flash. Other values match no branch and would not advance, so the script must not hold
  // them.
  const u32 step = static_cast<u32>(r->local0);
  // Past the script's words the flash ends as its end word does.
  const i32 v = step < kFlashScriptWords ? guest_read<i32>(restart_flash_script + 4 * step) : 2;
  if (v > 20) {
    r->scale_x = r->scale_y = v;
    r->local0 = wadd(r->local0, 1);
    sprite_draw_actor(a);
  } else if (v == 0) {
    fade_start(2, 255, 255, 255, 255, 255, 255);
    // Loads the wait for a following word of 1, which draws the sprite five times before the
    // second fade starts.
    r->local1 = 5;
    r->local0 = wadd(r->local0, 1);
    sprite_draw_actor(a);
  } else if (v == 1) {
    sprite_draw_actor(a);
    r->local1 = wsub(r->local1, 1);
    if (r->local1 <= 0) {
      fade_start(15, 0, 255, 0, 255, 0, 255);
      r->local1 = 17;
      r->local0 = wadd(r->local0, 1);
    }
  } else if (v == 2) {
    // The last wait, 17 calls when it follows word 1, shows no sprite. The flag is cleared at its
    // end to release the waiting marker.
    r->local1 = wsub(r->local1, 1);
    if (r->local1 <= 0) {
      g_flash_active = 0;
      actor_remove(a);
    }
  }
}
RECOMP_CDECL(kRestartFlashDrawEntry, restart_flash_draw);

void prop_draw_simple(u32 a) { sprite_draw_actor_simple(a); }
RECOMP_CDECL(0x41AB00, prop_draw_simple);
RECOMP_CDECL(0x41B0D0, prop_draw_simple);

void collectible_init(u32 a) {
  actor* r = actor_at(a);
  const i32 id = r->local0, kind = r->local1;
  if (id < 0 || id >= static_cast<i32>(kLevelIds)) {
    objects_debug("collectible with target level %d", id);
    return;
  }
  if (kind < 0 || kind > 2) {
    objects_debug("collectible of kind %d", kind);
    return;
  }
  const u32 level = current_slot("collectible_init");
  // The low four bits record which kinds the level has and the high four which are gathered: a
  // mask of 2 sets 0x02, and status 1 adds 0x20. The low bits are set before the status test, so a
  // collectible removed below still counts as present.
  const u8 mask = collectible_present_masks.get(static_cast<u32>(kind)) & 0x0F;
  level_collectible_bits.set(level, level_collectible_bits.get(level) | mask);
  const u32 s = collectible_status(static_cast<u32>(id));
  if (s == 0) return;
  if (s == 1)
    level_collectible_bits.set(level, level_collectible_bits.get(level) | static_cast<u8>(mask << 4));
  actor_remove(a);
}
RECOMP_CDECL(0x41ABB0, collectible_init);

void collectible_contact(u32 a) {
  actor* r = actor_at(a);
  pending_collectible_add(pending_word(static_cast<u32>(r->local1), static_cast<u32>(r->local0),
                                       static_cast<u32>(r->local2) & 0xFF));
  sequence_timer_a = 1;
  sfx_play_at_actor_fixed(a, 172);
  const u32 spread = static_cast<u32>(sparkle_spread.get());
  const i32 sx = sparkle_speed_x, sy = sparkle_speed_y;
  // The speed is the base plus a random part, with a random sign: base 0x10000 and a part of
  // 0x4000 give 0x14000 or -0x14000.
  const auto speed = [](i32 base) {
    const i32 v = wadd(static_cast<i32>(random_below(static_cast<u32>(base))), base);
    return random_below(2) == 0 ? v : wneg(v);
  };
  for (u32 n = 0; n < kSparkles; ++n) {
    const i32 x = wadd(r->x, px(static_cast<i32>(random_below(spread))));
    // The 16 subtracted pixels shift the burst upwards: a draw of 5 places the sparkle 11 pixels
    // above the collectible's y.
    const i32 y = wadd(r->y, px(wsub(static_cast<i32>(random_below(spread)), 16)));
    const u32 s = actor_spawn(kEffectType, x, y, player_common_set);
    if (s == 0) continue;
    actor* p = actor_at(s);
    p->flags |= kActorMoveX | kActorMoveY;
    p->vx_limit = kEffectNoLimit, p->vy_limit = kEffectNoLimit;
    p->vx = speed(sx);
    p->vy = speed(sy);
    p->ax = 0, p->ay = 0;
    p->anim = 32;
    p->local0 = sparkle_frames_per_step;
    p->state = kEffectAnimateOnce;
    actor_place_after(s, a);
  }
  // An exit item has to outlive the touch, since its own update counts local6 down and ends the
  // level. collectible_draw hides it meanwhile.
  if (r->local5 != 0) {
    r->local6 = kExitCountdown;
    r->contact = 0;
  } else {
    actor_remove_auto(a);
  }
}
RECOMP_CDECL(0x41AEA0, collectible_contact);

void collectible_update(u32 a) {
  object_snapshot(a);
  if (camera_cull_actor(a) != 0) return;
  actor* r = actor_at(a);
  // local5 is the phase: 1 launches the item upwards, 2 lets it fall, 3 starts the static effect.
  // The resting values 255 and 4 match no case but stay nonzero, which keeps the exit countdown
  // below in use.
  switch (r->local5) {
    case 1:
      r->vy = -0x30000, r->ay = 0xA000;
      r->scale_x = r->scale_y = 0xA000;
      r->local5 = 2;
      break;
    case 2: {
      r->vy = wadd(r->vy, r->ay);
      if (r->vy > 0xF0000) r->vy = 0xF0000;
      r->y = wadd(r->y, r->vy);
      // The scale grows as the item slows and falls. At the launch speed of -0x30000 it is 0x10000
      // - 0x6000 = 0xA000, equal to the starting scale; at speed 0 it is 0xD000, and from 0x30000
      // on it stays at full size.
      const i32 squash = wsub(0x30000, r->vy) >> 4;
      r->scale_x = r->scale_y = wsub(0x10000, squash > 0 ? squash : 0);
      if (actor_snap_to_ground_offset(a, 0xC0000) != 0) r->vy = 0, r->ay = 0, r->local5 = 255;
      break;
    }
    case 3:
      r->local5 = 4;
      actor_start_static_draw(a);
      break;
    default:
      break;
  }
  if (r->local5 != 0) {
    const i32 before = r->local6;
    r->local6 = wsub(before, 1);
    // An untouched item has local6 at 0 or below and counts away from 1, so it doesn't end the
    // level. After a touch the 40th counted update does; culled updates don't count.
    if (before == 1) {
      const u32 level = current_slot("collectible_update");
      play_substate = 5;
      level_progress.set(level, level_progress.get(level) | kProgressGathered);
      level_change_kind = 1;
      game_progress_flags = game_progress_flags | 2;
      g_level_end_value = r->local3;
      restart_points.set(restart_slot("collectible_update"), 0);
      actor_remove_auto(a);
      return;
    }
  }
  r->local4 = wsub(r->local4, 1);
  // An exit item's animation stands still during its countdown, when local6 is zero or more.
  if (r->local4 < 0 && (r->local5 == 0 || r->local6 < 0)) {
    r->local4 = collectible_frame_period;
    r->frame = wadd(r->frame, 1);
  }
}
RECOMP_CDECL(0x41AC70, collectible_update);

void collectible_draw(u32 a) {
  const actor* r = actor_at(a);
  if (r->local5 == 0)
    sprite_draw_actor_simple(a);
  else if (r->local6 < 0)
    sprite_draw_actor(a);
}
RECOMP_CDECL(0x41B010, collectible_draw);

void carried_item_init(u32 a) {
  // A carried item already waiting among the pending ones must not appear a second time, so the
  // new actor removes itself.
  for (u32 i = 0; i < kPendingSlots; ++i) {
    if (pending_collectibles.get(i) == kPendingCarried) {
      actor_remove(a);
      return;
    }
  }
}
RECOMP_CDECL(0x41B040, carried_item_init);

void carried_item_contact(u32 a, u32 contact) {
  if (rd32(contact) == 0) return;
  pending_collectible_add(kPendingCarried);
  actor_remove(a);
}
RECOMP_CDECL(0x41B0A0, carried_item_contact);

void prop_frame_step(u32 a) {
  actor* r = actor_at(a);
  // With a period of 4 the frame advances on every fifth update.
  r->local0 = wsub(r->local0, 1);
  if (r->local0 < 0) {
    r->local0 = prop_frame_period;
    r->frame = wadd(r->frame, 1);
  }
}
RECOMP_CDECL(0x41B070, prop_frame_step);

namespace {
// The update's second entry, reached only by its own jumps.
[[noreturn]] void collectible_update_interior(u32 entry) {
  hle_fatal("collectible_update: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x41ADF3, collectible_update_interior);
