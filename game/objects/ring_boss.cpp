/*
 * Runs a boss fight from controllers for the body, the arena and the ring, which share state
 * through fixed words of game memory. The body's script writes a command number, the body
 * controller's update carries it out by setting those words, and the arena and ring updates then
 * move speed, drop, tilt and radius step by step. Finished ring phases are reported back in the
 * body's signal field. Ring parts and track strip have no update of their own; their positions are
 * set as they are drawn.
 */
#include "game/objects/ring_boss.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"  // player_actor
#include "game/actors/frames.h"       // sine_steps
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"  // camera_scroll_lock_x
#include "game/collision/fixed.h"
#include "game/collision/player_camera.h"  // camera_follow_enabled
#include "game/flow/flow.h"                // frame_counter
#include "game/flow/frame.h"               // parallax_origin_follows
#include "game/movement/movement.h"        // player_halo_powerup: the player cannot be hurt
#include "game/objects/burning.h"
#include "game/objects/effects.h"
#include "game/objects/progress.h"
#include "game/objects/reference.h"
#include "game/objects/snapshot.h"
#include "game/objects/update_frame.h"
#include "game/player/player.h"  // player_hurt
#include "game/render/sprites.h"
#include "graphics/game_words.h"  // camera_position_x, parallax_origin_x
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

using f = boss_b_fields;
using rp = ring_part_fields;

i32 field(u32 a, u32 offset) { return guest_read<i32>(a + offset); }
void set_field(u32 a, u32 offset, i32 v) { guest_write<i32>(a + offset, v); }

u32 body() { return object_ref(boss_b_body.addr, kBossBodyType); }
u32 track() { return object_ref(boss_b_track.addr, kBossTrackType); }
u32 reward() { return object_ref(boss_b_reward.addr, kBossRewardType); }
// The index wraps, so callers may name a neighbour as i + n: slot 5 with n = 4 gives 9 % 6 = 3.
u32 ring_part(u32 i) { return object_ref(ring_parts.at(i % kRingParts), kBossRingPartType); }

void signal(i32 value) {
  if (const u32 b = body()) set_field(b, f::signal, value);
}

// Draw order of the ring: the front half after the track strip, the back half before the body.
void place_front(u32 part) {
  const u32 t = track();
  if (part != 0 && t != 0) actor_place_after(part, t);
}
void place_back(u32 part) {
  const u32 b = body();
  if (part != 0 && b != 0) actor_place_before(part, b);
}

template <class Each>
void each_part(Each each) {
  for (u32 i = 0; i < kRingParts; ++i)
    if (const u32 p = ring_part(i)) each(p, i);
}

// Draws once with the effect value replaced for that one call.
void draw_with_effect(u32 a, u32 effect) {
  actor* r = actor_at(a);
  const i32 kept = r->effect_value;
  r->effect_value = static_cast<i32>(effect);
  sprite_draw_actor(a);
  r->effect_value = kept;
}

// The five actions of the body's commands.
void start_drive() {
  arena_drive = 1;
  signal(kBossSignalDone);
}

// Puts the ring 220 px down and leaves the lifting to boss_b_ring_update. The angles become 0, 43,
// 86, 129, 172 and 215 in a circle of 256, so the last gap is 41. Spin and swing stay off until
// the rise ends.
void raise_ring() {
  each_part([](u32 p, u32 i) {
    set_field(p, rp::angle, kRingAngleStep * static_cast<i32>(i));
    set_field(p, rp::previous_angle, kRingAngleStep * static_cast<i32>(i));
    actor_at(p)->frame = 1;
    if (i < 4)
      place_front(p);
    else
      place_back(p);
    // While this timer is above 0 the part blinks and boss_b_ring_part_contact ignores it; each
    // draw takes one off.
    actor_at(p)->timer = kRingFlash;
  });
  ring_drop = kRingDropped;
  ring_rising = 1;
  ring_tilt = 16;
  ring_radius = kRingRestRadius;
  ring_tilt_swing = 0;
  ring_spinning = 0;
  ring_tilt_direction = 0;
}

// From a ring_drop of 0 the speed gains 0.625 px each update, so the ring passes 220 px on the
// 27th: 0.3125 * 27 * 28 = 236.25.
void drop_ring() {
  each_part([](u32 p, u32) { actor_at(p)->timer = kRingFlash; });
  ring_drop_acceleration = 0xA000;
  ring_dropping = 1;
  ring_drop_velocity = 0;
  ring_spinning = 0;
  ring_tilt_swing = 0;
}

// The draw entry set here doubles as the mark of a beaten body: boss_b_controller_update tests it
// and runs no further commands. boss_b_defeated makes the arena brake, and the countdown later
// turns off the controller's own drawing and contact.
void defeat(u32 controller, u32 b) {
  actor* r = actor_at(b);
  r->flags2 |= kActor2KeepAfterBurn;
  r->draw = kBossBodyDefeatDrawEntry;
  set_field(b, burn_fields::step, 0);
  set_field(b, burn_fields::window, 0);
  boss_b_defeated = 1;
  boss_b_defeat_spawn(controller);
  boss_b_defeat_countdown = 30;
}

// Carries out command v (1..5) through the executable's jump table.
void run_command(u32 controller, u32 b, u32 v) {
  // What a number means comes from the table in game memory: the label read there picks the
  // action.
  const u32 label = rd32(boss_b_command_table + 4 * v);
  switch (label) {
    case kBossActionStartDrive:
      return start_drive();
    case kBossActionRaiseRing:
      return raise_ring();
    case kBossActionDropRing:
      return drop_ring();
    case kBossActionDefeat:
      return defeat(controller, b);
    case kBossActionSetTopSpeed:
      arena_top_speed = field(b, f::operand);
      return;
    default:
      hle_fatal("boss_b_controller_update: command %u jumps to 0x%08X, none of its five actions", v, label);
  }
}

// Bound below to addresses inside the routines, the command labels among them. run_command handles
// those labels in its switch, so control arriving at one directly stops here.
[[noreturn]] void boss_interior(u32 entry) {
  hle_fatal("ring boss: interior entry 0x%08X entered from outside its routine", entry);
}

}  // namespace

void boss_b_body_controller_notify(u32 a, u32 code) {
  actor* c = actor_at(a);
  if (field(a, f::role) == kBossRoleBody) {
    if (code == 0) {
      c->cull_margin = kNeverCulled;
      c->anim = 0, c->frame = 0;
      const u32 b = actor_spawn(kBossBodyType, c->x, c->y, c->sprite_set);
      boss_b_body = b;
      if (b != 0) {
        actor* r = actor_at(b);
        r->anim = 0, r->frame = 0;
        // boss_b_controller_update runs the body's script instead, so it can read the command
        // right after.
        r->update = 0;
        r->cull_margin = kNeverCulled;
      }
      c->draw = 0, c->contact = 0;
      // The strip is there only if the arena controller was notified first. Otherwise
      // boss_b_arena_controller_notify makes the same link, so the order of the two does not
      // matter.
      const u32 t = track();
      if (t != 0 && b != 0) actor_place_after(t, b);
      for (const u32 w : {ring_rising.addr, ring_tilt_swing.addr, ring_spinning.addr, ring_dropping.addr,
                          ring_lunge.addr, ring_ready.addr, ring_drop.addr, ring_drop_velocity.addr,
                          ring_drop_acceleration.addr, ring_lunge_velocity.addr, ring_lunge_acceleration.addr,
                          ring_tilt_direction.addr, ring_tilt.addr, arena_speed.addr, arena_top_speed.addr,
                          arena_drive.addr, boss_b_defeated.addr, boss_b_defeat_countdown.addr})
        wr32(w, 0);
      ring_radius = kRingRestRadius;
      actor_move_to_list(a, 0);
      boss_b_reward = 0;
    } else {
      boss_b_body = 0;
    }
  }
  if (code == 0) actor_script_start_or_trigger(a, 0);
}
RECOMP_CDECL(0x43B3C0, boss_b_body_controller_notify);
RECOMP_ENTRY(0x43B4F7, boss_interior);

void boss_b_controller_update(u32 a) {
  if (const u32 r = reward()) actor_at(r)->x = wadd(camera_position_x, kScreenCentreX);
  // Before the defeat this runs from 0 into negative values, away from 1. After defeat sets 30,
  // the 30th further call finds 1, and writing 1 back keeps later calls in this branch, which
  // returns before the script runs.
  const i32 d = boss_b_defeat_countdown;
  boss_b_defeat_countdown = wsub(d, 1);
  if (d == 1) {
    actor_at(a)->draw = 0, actor_at(a)->contact = 0;
    boss_b_defeat_countdown = 1;
    return;
  }
  if (field(a, f::role) != kBossRoleBody) {
    actor_script_update(a);
    return;
  }
  const u32 b = body();
  if (b == 0) return;
  actor_script_update(b);
  if (actor_at(b)->draw == kBossBodyDefeatDrawEntry) return;
  const u32 v = static_cast<u32>(field(b, f::command));
  if (v >= 1 && v <= kBossCommands) run_command(a, b, v);
  // Cleared even when outside 1 to 5, so a command is carried out once.
  if (v != 0) set_field(b, f::command, 0);
}
RECOMP_CDECL(0x43B630, boss_b_controller_update);
RECOMP_ENTRY(0x43B841, boss_interior);
RECOMP_ENTRY(kBossActionStartDrive, boss_interior);
RECOMP_ENTRY(kBossActionRaiseRing, boss_interior);
RECOMP_ENTRY(kBossActionDropRing, boss_interior);
RECOMP_ENTRY(kBossActionDefeat, boss_interior);
RECOMP_ENTRY(kBossActionSetTopSpeed, boss_interior);

void boss_b_defeat_spawn(u32 c) {
  const u32 b = body();
  if (b != 0) {
    const actor* r = actor_at(b);
    const u32 burst = actor_spawn(kBossBodyType, r->x, r->y, r->sprite_set);
    if (burst != 0) {
      actor* s = actor_at(burst);
      s->anim = 8, s->frame = 0;
      s->update = kBossBurstUpdateEntry;
      s->contact = 0;
      set_field(burst, f::screen_x, field(b, f::screen_x));
    }
  }
  set_field(c, f::ticks, 3);
  if (const u32 p = live_player()) actor_place_after(c, p);
  if (b != 0) {
    const actor* r = actor_at(b);
    const u32 prize = actor_spawn_defined(static_cast<u32>(kBossRewardType), r->x, r->y,
                                          static_cast<u32>(field(c, f::reward_definition)));
    if (prize != 0) {
      boss_b_reward = prize;
      set_field(prize, f::screen_x, 3);
      actor_place_after(prize, b);
    }
  }
  // Makes the word 3, the carried kind, which collectible_status does not count and
  // pending_collectible_drop gives out last. It is added even when no prize was spawned.
  pending_collectible_add(pending_word(3, 0, 0));
}
RECOMP_CDECL(0x43B570, boss_b_defeat_spawn);

// From ticks 3, a frame lasts three calls: 2, 1, then 0 moves on. Reaching frame 10 despawns the
// actor, so that stays the last step.
void boss_b_burst_update(u32 a) {
  const i32 ticks = wsub(field(a, f::ticks), 1);
  set_field(a, f::ticks, ticks);
  if (ticks >= 1) return;
  set_field(a, f::ticks, 3);
  actor* r = actor_at(a);
  r->frame = wadd(r->frame, 1);
  if (r->frame == 10) actor_despawn(a);
}
RECOMP_CDECL(kBossBurstUpdateEntry, boss_b_burst_update);

void boss_b_body_defeat_draw(u32 a) {
  actor_at(a)->x = wadd(camera_position_x, field(a, f::screen_x));
  burn_draw(a);
}
RECOMP_CDECL(kBossBodyDefeatDrawEntry, boss_b_body_defeat_draw);

void boss_b_pinned_flash_draw(u32 a) {
  actor* r = actor_at(a);
  r->x = wadd(camera_position_x, field(a, f::screen_x));
  r->timer = wsub(r->timer, 1);
  if (r->timer < 0 || (r->timer & 1) != 0)
    sprite_draw_actor(a);
  else
    draw_with_effect(a, kBossFlashEffect);
}
RECOMP_CDECL(0x43B890, boss_b_pinned_flash_draw);

void boss_b_script_contact(u32 a, u32 other) { actor_script_contact(a, other); }
RECOMP_CDECL(0x43B900, boss_b_script_contact);

void boss_b_arena_controller_notify(u32 a, u32 code) {
  if (field(a, f::role) != kBossRoleArena) return;
  if (code != 0) {
    boss_b_track = 0;
    return;
  }
  actor* c = actor_at(a);
  const u32 t = actor_spawn(kBossTrackType, c->x, c->y, c->sprite_set);
  boss_b_track = t;
  if (t != 0) {
    actor* r = actor_at(t);
    r->anim = 0, r->frame = 0, r->update = 0;
    if (const u32 b = body()) actor_place_after(t, b);
  }
  parallax_origin_follows = 0;
  c->anim = 0;
  c->draw = 0;
  camera_follow_enabled = 0;
  arena_speed = kArenaSpeedStopped;
  camera_scroll_lock_x = kArenaSpeedStopped;
  actor_move_to_list(a, 0);
}
RECOMP_CDECL(0x43B920, boss_b_arena_controller_notify);

void boss_b_arena_update(u32) {
  i32 speed = arena_speed;
  // Braking steps the speed towards 0 by 0x8000 until it lands in 0 to 0x7FFF: four updates from
  // 0x20000. The window is as wide as the step, since a narrower one could be jumped over again
  // and again.
  if (boss_b_defeated != 0) {
    speed = speed > 0 ? wsub(speed, kArenaAcceleration) : wadd(speed, kArenaAcceleration);
    arena_speed = speed;
    if (speed >= 0 && speed <= 0x7FFF) {
      camera_follow_enabled = 0;
      arena_speed = speed = kArenaSpeedStopped;
      camera_scroll_lock_x = kArenaSpeedStopped;
      boss_b_defeated = 0;
      arena_drive = 0;
    }
  } else if (arena_drive != 0) {
    // The acceleration changes only beyond the turning points, 320 and 1,600 px, and keeps its
    // value between them, so the arena swings back and forth. A new sign counts from the next
    // update.
    speed = wadd(speed, arena_acceleration);
    camera_follow_enabled = 1;
    const i32 top = arena_top_speed;
    if (speed > top) speed = top;
    if (speed < wneg(top)) speed = wneg(top);
    arena_speed = speed;
    const i32 cx = camera_position_x;
    if (cx < kArenaTurnLeft)
      arena_acceleration = kArenaAcceleration;
    else if (cx > kArenaTurnRight)
      arena_acceleration = -kArenaAcceleration;
  }
  const i32 timer = wsub(arena_track_timer, 1);
  arena_track_timer = timer;
  if (timer < 0) {
    if (speed != 0) {
      if (const u32 t = track()) {
        actor* r = actor_at(t);
        r->frame = wadd(r->frame, speed > 0 ? 1 : -1);
        if (r->frame == -1) r->frame = 9;
        if (r->frame == 10) r->frame = 0;
      }
    }
    // Faster scrolling shortens the wait: 0x10000 gives 3 * 2 = 6, 0x20000 gives 1 * 2 = 2. A
    // stored n lasts n + 1 updates, as the timer must fall below 0. Zero speed is kept apart from
    // the division.
    if (speed == 0) {
      arena_track_timer = 30;
    } else {
      const i32 magnitude = speed < 0 ? wneg(speed) : speed;  // INT_MIN stays negative: 0 frames
      const i32 frames = wmul(0x30000 / magnitude, 2);
      arena_track_timer = frames > 30 ? 30 : frames;
    }
  }
  camera_scroll_lock_x = speed;
  parallax_origin_x = static_cast<u32>(wadd(static_cast<i32>(parallax_origin_x.get()), speed));
}
RECOMP_CDECL(0x43B9E0, boss_b_arena_update);

void boss_b_track_draw(u32 a) {
  actor* r = actor_at(a);
  r->x = wadd(camera_position_x, kScreenCentreX);
  r->y = kTrackY;
  sprite_draw_actor_simple(a);
}
RECOMP_CDECL(0x43BB70, boss_b_track_draw);

// --- the ring of six parts

void boss_b_ring_controller_notify(u32 a, u32) {
  if (field(a, f::role) != kBossRoleRing) return;
  actor* c = actor_at(a);
  c->anim = 0, c->frame = 0, c->draw = 0, c->contact = 0;
  for (u32 i = 0; i < kRingParts; ++i) ring_parts.set(i, 0);
  for (u32 i = 0; i < kRingParts; ++i) {
    const u32 p = actor_spawn(static_cast<u32>(kBossRingPartType), c->x, c->y, c->sprite_set);
    if (p == 0) continue;
    set_field(p, rp::index, static_cast<i32>(i));
    ring_parts.set(i, p);
    set_field(p, rp::angle, kRingAngleStep * static_cast<i32>(i));
    set_field(p, rp::previous_angle, kRingAngleStep * static_cast<i32>(i));
    actor* r = actor_at(p);
    r->anim = 0, r->frame = 0, r->update = 0;
    if (i < 4)
      place_front(p);
    else
      place_back(p);
  }
  actor_move_to_list(a, 0);
}
RECOMP_CDECL(0x43BBA0, boss_b_ring_controller_notify);

// Speed 0x20000 gives 4 + 3 = 7. The shift rounds down, so the directions differ: 0x8000 gives 4,
// but -0x8000 gives -4 - 1 = -5.
i32 ring_spin_step(i32 speed) {
  const i32 base = speed >= 0 ? 4 : -4;
  return wadd(base, (wmul(3, speed) / 2) >> 16);
}

namespace {

// The re-link of a part whose angle crossed between the halves: parts i + n (mod 6) after the
// track strip, then others before the body, in the order the crossing gives.
void relink(u32 i, std::initializer_list<u32> after, std::initializer_list<u32> before) {
  for (const u32 n : after) place_front(ring_part(i + n));
  for (const u32 n : before) place_back(ring_part(i + n));
}

// v is the angle before the step, u after it; 0 to 127 is the front half. Wraps past 0 must be
// tested first: 250 to 1 also meets the last test, which would treat it as a backward crossing of
// 128. When part i goes from 125 to 129, it joins i + 1 and i + 2 at the back and the other three
// go to the front.
void depth_relink(u32 i, i32 v, i32 u) {
  if (v >= 201 && u <= 49)
    relink(i, {1, 2, 0}, {4, 3, 5});
  else if (v <= 49 && u >= 201)
    relink(i, {2, 1, 3}, {5, 4, 0});
  else if (v <= 127 && u >= 128)
    relink(i, {4, 3, 5}, {1, 2, 0});
  else if (v >= 128 && u <= 127)
    relink(i, {5, 4, 0}, {2, 1, 3});
}

// Angle 64 is the ring's nearest point. The bound of 99 keeps a wrap from counting: 2 to 254
// passes 0, not 64.
bool crossed_64(i32 v, i32 u) { return (u < 64 && v >= 64 && v <= 99) || (u >= 64 && u <= 99 && v < 64); }

// The caller has already stored u, so taking d from each angle puts the crossing part on exactly
// 64: 67 gives d = 3. Others may turn negative, and the unsigned compare below leaves those out.
void align_and_lunge(i32 u) {
  const i32 d = wsub(u, 64);
  ring_ready = 0;
  each_part([d](u32 p, u32) { set_field(p, rp::angle, wsub(field(p, rp::angle), d)); });
  each_part([](u32 p, u32) {
    if (static_cast<u32>(field(p, rp::angle)) < 128) actor_move_to_list(p, 8);
  });
  ring_tilt_direction = 0;
  // The caller's loop rereads ring_spinning and ring_ready, so the remaining parts of this update
  // neither turn nor start another lunge.
  ring_spinning = 0;
  ring_tilt_swing = 0;
  ring_lunge = 1;
  signal(kBossSignalLunge);
  // Starts at -3 px and gains 0.25 px each update: the radius shrinks from 24 to 7.5 px, then
  // grows past 200 px on the 51st.
  ring_lunge_velocity = static_cast<i32>(0xFFFD0000u);
  ring_lunge_acceleration = 0x4000;
}

}  // namespace

void boss_b_ring_update(u32) {
  const i32 frame = frame_counter;
  if (ring_rising != 0) {
    if ((frame & 15) == 0) sfx_play(kSoundRingRise, 160);
    ring_drop = wsub(ring_drop, 0x20000);
    if (ring_drop <= 0) {
      ring_drop = 0;
      ring_spinning = 1;
      ring_rising = 0;
      ring_tilt_swing = 1;
      ring_ready = 0;
      signal(kBossSignalDone);
      each_part([](u32 p, u32) { actor_at(p)->timer = 0; });
    }
  }
  if (ring_dropping != 0) {
    ring_drop_velocity = wadd(ring_drop_velocity, ring_drop_acceleration);
    ring_drop = wadd(ring_drop, ring_drop_velocity);
    if (ring_drop > kRingDropped) {
      each_part([](u32 p, u32) { actor_at(p)->frame = 0; });
      ring_drop = kRingDropped;
      ring_dropping = 0;
      signal(kBossSignalDone);
    }
  }
  if (ring_tilt_swing != 0) {
    // One sweep, then a wait: from 16 the tilt falls to -52, climbs to 52 and stays clamped there.
    // From then on ring_ready is set each update, and the next part to cross angle 64 starts the
    // lunge.
    if (ring_tilt_direction == 0) {
      ring_tilt = wsub(ring_tilt, 1);
      if (ring_tilt < -kRingTiltLimit) ring_tilt = -kRingTiltLimit, ring_tilt_direction = 1;
    } else {
      ring_tilt = wadd(ring_tilt, 1);
      if (ring_tilt > kRingTiltLimit) ring_tilt = kRingTiltLimit, ring_ready = 1;
    }
  }
  if (ring_lunge != 0) {
    ring_lunge_velocity = wadd(ring_lunge_velocity, ring_lunge_acceleration);
    ring_radius = wadd(ring_radius, ring_lunge_velocity);
    if (ring_radius > kRingLungeEnd) {
      each_part([](u32 p, u32) { actor_at(p)->frame = 0; });
      ring_radius = kRingRestRadius;
      ring_lunge = 0;
      signal(kBossSignalDone);
    }
  }
  const i32 k = ring_spin_step(arena_speed);
  for (u32 i = 0; i < kRingParts; ++i) {
    const u32 p = ring_part(i);
    if (p == 0) continue;
    object_snapshot(p);
    const i32 v = field(p, rp::angle);
    set_field(p, rp::previous_angle, v);
    i32 u = v;
    if (ring_spinning != 0) {
      u = wadd(u, k);
      if (i == 0 && (frame & 15) == 0) sfx_play(kSoundRingSpin, 192);
    }
    // Keeps the angle in 0 to 255 whichever way the ring turns: 2 - 4 = -2 becomes 254.
    u &= 0xFF;
    set_field(p, rp::angle, u);
    depth_relink(i, v, u);
    if (ring_ready != 0 && crossed_64(v, u)) align_and_lunge(u);
    object_frame_end(p);
  }
}
RECOMP_CDECL(0x43BC80, boss_b_ring_update);
RECOMP_ENTRY(0x43BE71, boss_interior);
RECOMP_ENTRY(0x43C386, boss_interior);
RECOMP_ENTRY(0x43C390, boss_interior);

// Depth 0 gives 0x10000000 / 0x1000 = 0x10000, full size; 24 px nearer gives q = 0xD000 and about
// 1.23 times that. With q below 16 the divisor would be 0 or negative, so a fixed largest scale is
// used from about 128 px on.
i32 ring_depth_scale(i32 z) {
  const i32 q = wsub(0x10000, z >> 7);
  return q > 15 ? 0x10000000 / (q >> 4) : 0x10000000;
}

// The tilt splits ys into height dy and depth z, while xs stays level. Factors lose 8 bits before
// each multiplication, so products come out in 16.16 again. Arena speed widens the circle: 0x20000
// times 8 adds 16 px to the radius.
void boss_b_ring_part_draw(u32 p) {
  const i32 a = field(p, rp::angle), t = ring_tilt;
  const i32 fast = wmul(arena_speed, 8);
  const i32 r = wadd(ring_radius, fast < 0 ? wneg(fast) : fast) >> 8;
  const i32 ys = wmul(sine_steps(a) >> 8, r);
  const i32 xs = wmul(sine_steps(wadd(a, 64)) >> 8, r);
  const i32 dy = wmul(sine_steps(t) >> 8, ys >> 8);
  const i32 z = wmul(sine_steps(wadd(t, 64)) >> 8, ys >> 8);
  actor* part = actor_at(p);
  part->scale_x = part->scale_y = ring_depth_scale(z);
  if (const u32 b = body()) {
    part->x = wadd(actor_at(b)->x, xs);
    part->y = wadd(wadd(actor_at(b)->y, dy), ring_drop);
  }
  part->timer = wsub(part->timer, 1);
  if (part->timer < 0) {
    sprite_draw_actor(p);
    // The second pass covers the same angles, 17 to 111, in which boss_b_ring_part_contact lets a
    // part touch anything.
    if (a >= 17 && a <= 111) draw_with_effect(p, kRingFrontEffect);
  } else if ((part->timer & 1) == 0) {
    draw_with_effect(p, kBossFlashEffect);
  } else {
    sprite_draw_actor(p);
  }
}
RECOMP_CDECL(0x43C490, boss_b_ring_part_draw);
RECOMP_ENTRY(0x43C610, boss_interior);
RECOMP_ENTRY(0x43C61B, boss_interior);
RECOMP_ENTRY(0x43C61D, boss_interior);
RECOMP_ENTRY(0x43C78E, boss_interior);
RECOMP_ENTRY(0x43C792, boss_interior);
RECOMP_ENTRY(0x43C794, boss_interior);
RECOMP_ENTRY(0x43C927, boss_interior);
RECOMP_ENTRY(0x43C934, boss_interior);
RECOMP_ENTRY(0x43C936, boss_interior);
RECOMP_ENTRY(0x43CAC7, boss_interior);
RECOMP_ENTRY(0x43CAD4, boss_interior);
RECOMP_ENTRY(0x43CAD6, boss_interior);

namespace {
u32 rect_kind(u32 rect) { return rect != 0 && guest_span_ok(rect, 4) ? rd32(rect) & 0xFFFF : 0xFFFFFFFF; }
}  // namespace

void boss_b_ring_part_contact(u32 p, u32 contact) {
  const actor* part = actor_at(p);
  const i32 a = field(p, rp::angle);
  if (rd32(contact) == 0 || part->timer > 0 || a < 17 || a > 111) return;
  const u32 own = rect_kind(part->contact_kind), other = rect_kind(part->contact_info);
  const u32 partner = part->partner;
  const u32 cls = actor_in_pool(partner) ? (actor_at(partner)->flags & kActorCollisionClassBits) >> 8 : 0;
  bool hit = false;
  // For class 2 without the halo, equal kinds or an own kind of 1 hurt the player and leave the
  // part as it is. Otherwise an own 2 is hit by 1, and an own 3 by 1 but not by 2. With the halo,
  // anything but kind 3 hits.
  if (cls == 2 && player_halo_powerup == 0) {
    if (own == other || own == 1) {
      player_hurt();
      return;
    }
    hit = own == 2 ? other != 3 : other == 1;
  } else if (cls == 2) {
    hit = other != 3;
  } else {
    hit = own == 2 ? other != 3 : other == 1;
  }
  if (!hit) return;
  if (const u32 b = body()) sfx_play_at_actor_fixed(b, kSoundRingHit);
  // A hit part stays in ring_parts and keeps turning; raise_ring gives it frame 1 again.
  actor_at(p)->frame = 0;
}
RECOMP_CDECL(0x43CBD0, boss_b_ring_part_contact);
