// The player's life in a level: its creation with the four hot-spot actors, contact with other
// actors, hurt, death, lives, leaving the level and the pause button.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// Loaded into the actor's timer by a hurt or a death; player_hurt does nothing while that timer is
// not 0.
constexpr i32 kInvulnerableFrames = 90;
constexpr i32 kHurtPauseFrames = 20;
constexpr u32 kHurtVoice = 85, kHurtSound = 118, kPauseSound = 139;
constexpr u32 kGrabBox = 3, kBodyBox = 1;
constexpr u32 kPauseButtonHeld = 10, kPauseBlockHeld = 7;
// Hub level ids are the base plus a hub number from 1 to 6, so 0x31 to 0x36.
constexpr u32 kHubBase = 0x30, kLastHub = 0x36;

// Box kind: the low 16 bits of a hit rectangle's first word (0 for no rectangle).
u32 box_kind(u32 rect) { return rect != 0 && guest_span_ok(rect, 2) ? rd16(rect) : 0; }

// The whole-pixel part of a frame's top offset (its bottom, negated, when flipped upside down).
i32 frame_top(const actor* other, u32 frame) {
  // Flipped upside down, the bottom edge becomes the top: a bottom of 8 pixels gives -8. The shift
  // rounds down, so -1.5 pixels gives -2. Callers multiply the whole pixels by the 16.16 scale to
  // get a 16.16 distance.
  const i32 w = (other->flags & kActorFlipY) != 0 ? -static_cast<i32>(rd32(frame + 12))
                                                  : static_cast<i32>(rd32(frame + 4));
  return w >> 16;
}

// The bounce is only requested here, through pending_state; the state itself does not change
// during the contact.
void bounce(u32 a, u32 record) {
  player_bounce_flag = 1;
  actor_at(a)->pending_state = 3;
  effect_spawn_at_actor_box(a, record);
}

// -1 stands for none, because 0 is a valid power-up number: player_hurt counts anything from 0 up
// as a power-up.
void clear_items() {
  for (u32 i = 0; i < 3; ++i) player_powerup_history.set(i, -1);
  player_powerup_current = -1;
  player_item_resume = -1;
}

// If the voice does not start, the hurt sound is left pending in its place; -1 in that word means
// nothing is waiting.
void hurt_voice() {
  if (player_play_voice(kHurtVoice) == 0) player_pending_sound = static_cast<i32>(kHurtSound);
}

u8 button(u32 n) { return guest_read<u8>(button_bytes + n); }

}  // namespace

void player_empty_handler() {}
RECOMP_CDECL(0x417960, player_empty_handler);

// --- creation
namespace {

void create_reset() {
  for (auto w :
       {player_held_item, player_carried_object, player_carrier, player_sensor_solid, player_sensor_solid2,
        player_attack_request, player_attached, player_attach_request, player_bounce_flag,
        player_cling_disabled, pause_screen_active, pause_request, player_hit_flag, player_camera_mode3,
        player_powerup_freeze_share, player_leave_request, player_create_word2, player_forced_attach_enabled})
    w = 0;
  player_hurt_pause = 0;
  player_hurt_pause_freezes = 0;
  player_quip_timer = 0;
  player_pending_sound = -1;
  // 5 and 8 pixels an update; the running jump uses the second.
  player_speed_limit_a = 0x50000;
  player_speed_limit_b = 0x80000;
  if (side_level_active == 0 && demo_running == 0 && idle_set_loaded != 0) idle_at_start_flag = 1;
}

// The branch for a second player actor: it goes, the first stays.
void create_second(u32 a) {
  // The position is printed first because it is read from the actor that is about to be despawned.
  app_debug_printf(player_second_format);
  app_debug_printf(player_second_at_format,
                   {static_cast<u32>(actor_at(a)->x), static_cast<u32>(actor_at(a)->y)});
  actor_despawn(a);
}

void create_first(u32 a) {
  player_actor = a;
  actor_move_to_list(a, kPlayerList);
  player_hotspot_a1 = actor_spawn(kHotSpotTypeA, 0, 0, player_common_set);
  player_hotspot_a2 = actor_spawn(kHotSpotTypeA, 0, 0, player_common_set);
  player_hotspot_b1 = actor_spawn(kHotSpotTypeB, 0, 0, player_common_set);
  player_hotspot_b2 = actor_spawn(kHotSpotTypeB, 0, 0, player_common_set);
  // A full pool leaves a word 0: nothing is written through it.
  for (auto w : {player_hotspot_a1, player_hotspot_a2})
    if (w != 0) actor_at(w)->anim = kHotSpotAnimA;
  for (auto w : {player_hotspot_b1, player_hotspot_b2})
    if (w != 0) actor_at(w)->anim = kHotSpotAnimB;
}

}  // namespace

// The reset runs before the test for an existing player, so the shared words are also reset when
// the new actor turns out to be a second one and is removed.
void player_create(u32 a) {
  create_reset();
  if (player_actor != 0) {
    create_second(a);
    return;
  }
  create_first(a);
}
RECOMP_CDECL(0x417780, player_create);

// The two branches after the test for a player already there are entries of their own.
RECOMP_CDECL(0x417845, create_second);
RECOMP_CDECL(0x41786C, create_first);

// --- contact
void player_contact_grab(u32 a, u32 record) {
  const u32 other = actor_at(a)->partner;
  // A first word of 0 in the record means no contact. An item is taken only with empty hands, so
  // an item already held is never replaced.
  if (rd32(record) != 0 && player_held_item == 0 && other != 0 &&
      (actor_at(other)->flags & kActorGrabbable) != 0) {
    player_held_item = other;
    player_carry_item(player_actor);
  }
}
RECOMP_CDECL(0x417920, player_contact_grab);

namespace {

// The frames of the other actor now and at its snapshot; false when either is missing.
bool other_frames(u32 a, u32& o, u32& cur, u32& old) {
  // After false the frames must not be used: without a partner, cur and old are not written at
  // all.
  o = actor_at(a)->partner;
  if (o == 0) return false;
  cur = actor_current_frame(o);
  old = actor_saved_frame(o);
  return cur != 0 && old != 0;
}

// The three bounce tests of a body box touching the other actor in the dive, one per
// collision class; each is also an entry of its own.
void contact_bounce_class10(u32 a, u32 record) {
  u32 o, cur, old;
  // Unlike the other two tests this one asks for no crossing: contact is enough, provided bit 1 of
  // the other's current frame word is clear.
  if (other_frames(a, o, cur, old) && (rd32(cur) & 2) == 0) bounce(a, record);
}

// The other came down onto the top of the player's box this frame: it rests there.
void contact_bounce_class3(u32 a, u32 record) {
  u32 o, cur, old;
  if (!other_frames(a, o, cur, old) || (rd32(cur) & 2) != 0 || (rd32(old) & 2) != 0) return;
  const i32 t = static_cast<i32>(rd32(record + 40));
  actor* other = actor_at(o);
  // With the box top at 100 pixels, another actor that went from 98 to 103 has crossed it and is
  // set back to 100. One that was already at 100 or below does not count again.
  if (other->y >= t && other->prev_y < t) {
    bounce(a, record);
    other = actor_at(o);
    other->support2 = 0;
    // The snapshot gets the corrected height as well, so that it agrees with y.
    other->snapshot[kSnapshotY] = t;
    other->y = t;
  }
}

// The player's feet crossed the other's box top downward this frame.
void contact_bounce_landing(u32 a, u32 record) {
  u32 o, cur, old;
  if (!other_frames(a, o, cur, old)) return;
  const actor* p = actor_at(a);
  const actor* other = actor_at(o);
  // Each top is worked out from its own position and frame, so movement and animation of the other
  // actor both count. With y at 200 pixels, scale 1 and a frame top of -32, the top is at 168; a
  // player going from 165 to 170 bounces.
  const i32 top_now = other->y + other->scale_y * frame_top(other, cur);
  const i32 top_before = other->prev_y + other->scale_y * frame_top(other, old);
  if (p->y >= top_now && p->prev_y < top_before) bounce(a, record);
}

void contact_bounce(u32 a, u32 record) {
  // The partner is read without a test, so the caller must have ruled out 0, as player_contact
  // does.
  const u32 c = (actor_at(actor_at(a)->partner)->flags & kActorCollisionClassBits) >> 8;
  if (c == 10 || c == 11) return contact_bounce_class10(a, record);
  if (c == 3) return contact_bounce_class3(a, record);
  contact_bounce_landing(a, record);
}

}  // namespace

void player_contact(u32 a, u32 record) {
  if (rd32(record) == 0) return;
  actor* p = actor_at(a);
  const u32 k = box_kind(p->contact_kind);
  const u32 other = p->partner;
  if (other == 0) return;
  // A grab box never bounces: this branch returns whether or not an item was taken.
  if (k == kGrabBox) {
    if (player_held_item == 0 && (actor_at(other)->flags & kActorGrabbable) != 0) {
      player_held_item = other;
      actor_place_after(other, a);
      player_carry_item(a);
    }
    return;
  }
  if (k != kBodyBox) return;
  const u32 theirs = box_kind(actor_at(other)->contact_kind);
  // Only a player in state 4 bounces, and not off a box of kind 6, 7 or 8.
  if ((theirs >= 6 && theirs <= 8) || p->state != 4) return;
  contact_bounce(a, record);
}
RECOMP_CDECL(0x417970, player_contact);
RECOMP_CDECL(0x417A71, contact_bounce_class10);
RECOMP_CDECL(0x417A90, contact_bounce_class3);
RECOMP_CDECL(0x417B07, contact_bounce_landing);

// --- hurt and death
void player_hurt() {
  // A side level costs no health; being hurt there only asks to leave it.
  if (side_level_active != 0) {
    player_leave_request = 1;
    return;
  }
  const u32 a = player_actor;
  if (a == 0 || player_health == 0 || player_no_hurt_switch != 0) return;
  const actor* p = actor_at(a);
  // A hit is ignored in camera mode 5, with the halo, while the timer runs and in states 1 and 2.
  if (state_camera_mode(player_state_word(player_state_flags, p->state)) == 5 || player_halo_powerup != 0 ||
      p->timer != 0 || p->state == 2 || p->state == 1)
    return;
  // A current power-up takes the hit in place of health: with health 3 and a power-up, the first
  // hit leaves 3 and the next one leaves 2.
  if (player_powerup_current >= 0) {
    player_powerup_current = -1;
  } else if (player_health == 1) {
    player_die();
    return;
  } else {
    player_health = player_health - 1;
  }
  // Counts how many of the freezes in game_frozen belong to the hurt pause. The two must rise
  // together, or the game could not be unfrozen by the right amount.
  player_hurt_pause_freezes = player_hurt_pause_freezes + 1;
  player_hurt_pause = kHurtPauseFrames;
  player_hit_flag = 1;
  game_frozen = game_frozen + 1;
  actor_at(a)->timer = kInvulnerableFrames;
  hurt_voice();
  player_clear_powerups(player_actor);
}

void player_die() {
  const u32 a = player_actor;
  if (a == 0 || player_health == 0) return;
  player_hurt_pause = kHurtPauseFrames;
  // A death during a hurt pause reuses the freeze already held and adds no second one.
  if (player_hurt_pause_freezes == 0) {
    player_hurt_pause_freezes = 1;
    game_frozen = game_frozen + 1;
  }
  actor_at(a)->timer = kInvulnerableFrames;
  player_hit_flag = 0;
  if (camera_scroll_lock_x != 0) {
    wr8(button_bytes + 0, 0);
    wr8(button_bytes + 1, 0);
  }
  // In a side level the pause and the timer are set, but health, items and lives stay as they are.
  if (side_level_active != 0) {
    player_leave_request = 1;
    return;
  }
  hurt_voice();
  // Health 0 also marks the death as handled: both player_hurt and player_die return early on it,
  // so one death takes one life.
  player_health = 0;
  player_clear_powerups(player_actor);
  clear_items();
  pending_collectible_clear();
  if (demo_mode == 0 && player_keep_lives_switch == 0) player_lives = player_lives - 1;
}

void player_leave_level() {
  if (side_level_active != 0) {
    level_change_kind = 1;
    level_id = static_cast<u32>(side_level_return.get());
  } else {
    // The low four bits of the level's attribute byte give its hub: 2 leads to level 0x32. A
    // number outside 1 to 6 is reported, and the id is set all the same.
    const u32 n = guest_read<u8>(level_attr + kLevelAttrBytes * player_checked_level(level_id)) & 0xF;
    const u32 id = kHubBase + n;
    if (n == 0 || id > kLastHub) app_debug_printf(player_no_hub_format, {id});
    level_id = id;
  }
  play_substate = 1;
}

void player_reset_stats() {
  player_health = 3;
  player_max_health = 3;
  pending_collectible_clear();
  clear_items();
  // Passes 0 and not the player actor, so the reset does not depend on player_actor.
  player_clear_powerups(0);
}

void player_reset_new_game() {
  player_lives = 3;
  player_collectibles = 0;
  player_score = 0;
  restart_point_clear_all();
  player_reset_stats();
}

void player_frame_hook() {
  const u32 a = player_actor;
  const actor* p = actor_at(a);
  const u32 flags = player_state_word(player_state_flags, p->state);
  // Pausing needs a fresh press, no pause already active, an ordinary level, and a state that is
  // neither hidden nor drawn last.
  if (pause_screen_active == 0 && level_id != kSpecialLevel && side_level_active == 0 &&
      button(kButtonPressed + kPauseButtonHeld) != 0 && button(kPauseBlockHeld) == 0 &&
      (flags & (kStateNotDrawn | kStateDrawnLast)) == 0 && keep_backdrop_chain != 0) {
    pause_request = 1;
    // Both the pressed and the held byte are cleared, so the same press is not seen again by later
    // readers.
    wr8(button_bytes + kButtonPressed + kPauseButtonHeld, 0);
    wr8(button_bytes + kPauseButtonHeld, 0);
    // 1 when the state's body offset is 0, otherwise 2; either value blocks another request.
    pause_screen_active = player_state_word(player_state_body_offset, p->state) == 0 ? 1 : 2;
    game_frozen = game_frozen + 1;
    sfx_play_at_actor(a, kPauseSound, 128, 96);
    // Remembers the power-up that was current when the pause began.
    player_item_resume = player_powerup_current;
  }
  if ((flags & kStateDrawnLast) != 0) player_draw(a);
}
