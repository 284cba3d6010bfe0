// Standing, the idle animation, walking, running, sliding, pushing and the crouches before a
// jump: the player's ground states.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/random.h"
#include "game/actors/script_actor.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/platform/ui_strings.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

// Moves the player on the ground: standing, idling, walking, running, sliding, pushing and the
// short crouch that leads to a jump. Enter routines set up the actor and run the first update
// themselves, so several states can follow one another within one call. The flags
// player_idle_input_done, player_ground_step_done and player_push_input_done keep such a chain
// from repeating its input or ground step. A ground step that returns 0 leads to a fall, or in
// state 41 to the jump.
constexpr i32 kIdleRequestStep = 160;
constexpr i32 kIdleTimerAfterIdle = 100;
constexpr i32 kAnimStand = 41, kAnimTeeter = 65;
constexpr i32 kTeeterLastFrame = 29;
constexpr u32 kTeeterVoice = 24;
constexpr u32 kNoIdleLevel = 27;
constexpr u32 kSupportSlideLeft = 0x200, kSupportSlideRight = 0x400;
// The low bits 2 and 4 count only in the wider mask: they make a standing player slide, while a
// walking one passes over them.
constexpr u32 kTileSlippery = 0xC000006, kTileSlipperyWalk = 0xC000000;
constexpr u32 kTileSlideLeft = 0x4000004, kTileSlideRight = 0x8000002;

u32 support_slide_bits(const actor* s) {
  return static_cast<u32>(s->local7) & (kSupportSlideLeft | kSupportSlideRight);
}

bool on_slippery_ground(const actor* p) {
  // A supporting actor decides alone; the tile beneath it is then not looked at.
  if (const actor* s = player_support(p)) return support_slide_bits(s) != 0;
  return (tile_flags(map_cell_attribute(level_map(), p->x, p->y)) & kTileSlippery) != 0;
}

// A ground probe is near when -10,000 px <= d <= 17 px.
bool probe_near(i32 d) { return static_cast<u32>(d) + 0x27100000u <= 0x27210000u; }

// The three action buttons in the order walking, pushing and standing test them.
bool try_actions(u32 a) { return player_try_ground_action(a) != 0; }

i32 sign_of(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Walk and run: one frame per `step` of distance covered.
void step_frames_by_distance(actor* p, i32 step) {
  p->local1 -= p->vx < 0 ? -p->vx : p->vx;
  if (p->local1 < 0) {
    p->frame += 1;
    p->local1 += step;
    // Distance beyond one step is dropped, which limits the animation to one frame per update.
    if (p->local1 < 0) p->local1 = 0;
  }
}

}  // namespace

// With several buttons pressed, the tongue wins over the jump and the jump over the whip. A result
// of 1 means the new state has already run its first update, so the caller must return at once.
u32 player_try_ground_action(u32 a) {
  if (pad(kTonguePressed)) {
    player_enter_state28_at_start(a);
    return 1;
  }
  if (pad(kJumpPressed)) {
    player_enter_state41(a);
    return 1;
  }
  if (pad(kWhipPressed)) {
    player_enter_state37(a);
    return 1;
  }
  return 0;
}

// --- state 0, standing
void player_enter_state0(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  // Has to read state before it is overwritten. Coming from the idle animation, or where the level
  // has its own idle set, the timer starts at 100 and needs 60 more steps to reach 160.
  p->local4 = (p->state == 11 || level_idle_set != 0) ? kIdleTimerAfterIdle : 0;
  p->anim = kAnimStand;
  p->state = 0;
  p->frame = 0;
  p->vx = 0;
  p->vy = 0;
  p->ax = 0;
  p->local0 = 3;
  p->ay = 0;
  player_reset_pose(a);
  player_update_state0(a);
}
RECOMP_CDECL(0x424090, player_enter_state0);

void player_update_state0(u32 a) {
  actor* p = actor_at(a);
  // When standing is reached again in the same chain, for example through a walk that settles at
  // once, the input part is skipped and only the animation below runs. This keeps standing and
  // walking from calling each other over and over.
  if (level_id != kSpecialLevel && player_idle_input_done == 0 && sequence_hold == 0) {
    player_idle_input_done = 1;
    if (pad(kDown)) {
      player_enter_state29(a);
      return;
    }
    if (idle_at_start_flag != 0 && idle_set_loaded != 0) player_enter_state11(a);
    // A direction goes ahead of the action buttons, but the walk tests them in its own first
    // update, so a direction plus jump still jumps unless a slide or a turn comes first.
    if (pad(kLeft) || pad(kRight)) {
      player_start_walk(a);
      return;
    }
    if (try_actions(a)) return;
    // Comes before the slippery test, which reads the position and support this step leaves
    // behind.
    if (player_step_to_ground(level_map(), a) == 0) {
      player_fall_start(a);
      return;
    }
    if (on_slippery_ground(p)) {
      player_enter_state9(a);
      return;
    }
    if (pad(kUp)) {
      player_enter_state6(a);
      return;
    }
    player_move_horizontal(a);
    player_collide_horizontal(level_map(), a);
    const i32 right = player_probe_ground_at(level_map(), a, p->x + px(6), p->y);
    const i32 left = player_probe_ground_at(level_map(), a, p->x - px(6), p->y);
    // Teetering needs missing ground 6 px out on the side the player faces; a gap behind does not
    // count, nor does standing on an actor. Ground 17 px below still counts as near, 18 px does
    // not.
    if (p->support == 0 &&
        ((!probe_near(right) && facing_right(p)) || (!probe_near(left) && !facing_right(p)))) {
      voice_play(kTeeterVoice);
      p->anim = kAnimTeeter;
      // The frame left by the standing animation may be past the teeter's last one; this also
      // wraps the teeter itself.
      if (p->frame > kTeeterLastFrame) p->frame = 0;
    }
  }
  // local0 is a delay counted down to 0. With 3 the frame advances every fourth update, with 1
  // every second, as the teeter does.
  if (p->local0 != 0) {
    p->local0 -= 1;
    return;
  }
  if (p->anim == kAnimTeeter) {
    p->local0 = 1;
  } else {
    p->local0 = 3;
    if (p->anim == kAnimStand && p->support == 0 && level_id != kSpecialLevel) {
      // Counts animation steps, not updates: at four updates a step, 160 steps take 640 updates of
      // undisturbed standing.
      p->local4 += 1;
      // The equality makes the request once only. From step 161 on the set is polled, and the idle
      // animation waits until it is ready.
      if (p->local4 == kIdleRequestStep) {
        u32 s = level_idle_set;
        // A level without a set of its own draws one of 15 from the table.
        if (s == 0) s = idle_set_table.get(random_below(15));
        idle_set_request(s);
      } else if (p->local4 > kIdleRequestStep && idle_set_poll() != 0 && level_id != kNoIdleLevel &&
                 player_trail_powerup == 0) {
        player_enter_state11(a);
        return;
      }
    }
  }
  p->frame += 1;
}
RECOMP_CDECL(0x423DC0, player_update_state0);

// --- state 11, the idle animation
void player_enter_state11(u32 a) {
  actor* p = actor_at(a);
  p->state = 11;
  // Cleared first, so that a set failing one of the checks below leaves 0, the value the update
  // takes for a finished script.
  p->script_main.pc = 0;
  // The set's first script: word 0 of word 0 of its script table, read only where it lies.
  const u32 set = idle_set_loaded;
  if (set != 0 && guest_span_ok(set, sizeof(sprite_set))) {
    const u32 table = guest_rec<sprite_set>(set)->scripts;
    const u32 q = table != 0 && guest_span_ok(table, 4) ? rd32(table) : 0;
    const u32 r = q != 0 && guest_span_ok(q, 4) ? rd32(q) : 0;
    if (r != 0) p->script_main.pc = r;
  }
  // The game's line for a set without a script is debug output only.
  if (p->script_main.pc == 0) app_debug_stub();
  player_update_state11(a);
}
RECOMP_CDECL(0x423D20, player_enter_state11);

void player_update_state11(u32 a) {
  if (level_id != kSpecialLevel && player_step_to_ground(level_map(), a) == 0) {
    // Voices are cleared on this exit because the fall cuts the idle script short.
    voice_clear_group();
    player_fall_start(a);
    return;
  }
  actor_script_step(a);
  actor* p = actor_at(a);
  if (p->script_main.pc == 0) {
    // Standing draws from the common sprite set, so it must be back before state 0 is entered.
    p->sprite_set = player_common_set;
    if (idle_at_start_flag != 0) {
      // Must be cleared before standing is entered, since the update that runs there starts the
      // idle animation again while this flag is set.
      idle_at_start_flag = 0;
      voice_clear_group();
    }
    player_enter_state0(a);
  }
}
RECOMP_CDECL(0x423CB0, player_update_state11);

// --- state 21, walking
void player_start_walk(u32 a) {
  player_enter_state(a);
  actor_at(a)->vx = pad(kLeft) ? px(-3) : px(3);
  player_enter_state21(a);
}
RECOMP_CDECL(0x424940, player_start_walk);

void player_enter_state21(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 21;
  p->frame = 0;
  p->local1 = 0;
  p->anim = 37;
  p->vx_limit = px(6);
  player_update_state21(a);
}
RECOMP_CDECL(0x4248E0, player_enter_state21);

void player_update_state21(u32 a) {
  actor* p = actor_at(a);
  const u32 attr = map_cell_attribute(level_map(), p->x, p->y);
  if (player_ground_step_done == 0 && sequence_hold == 0) {
    // As with standing, a supporting actor takes the place of the tile in the slippery test.
    const actor* s = player_support(p);
    const bool slippery =
        s != nullptr ? support_slide_bits(s) != 0 : (tile_flags(attr) & kTileSlipperyWalk) != 0;
    if (slippery) {
      player_enter_state9(a);
      return;
    }
    // Facing is not changed here; a direction against it goes to the turn in state 27.
    if ((pad(kLeft) && facing_right(p)) || (pad(kRight) && !facing_right(p))) {
      player_enter_state27(a);
      return;
    }
    if (try_actions(a)) return;
  }
  step_frames_by_distance(p, px(9));
  player_ground_run(a, 0x3000);
}
RECOMP_CDECL(0x4247B0, player_update_state21);

// --- state 22, running
void player_enter_state22(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  // local1 is not reset, so the distance left over from the walk carries into the run's first
  // frame.
  p->frame = 0;
  p->state = 22;
  p->anim = 38;
  p->vx_limit = px(9);
  player_update_state22(a);
}
RECOMP_CDECL(0x424AA0, player_enter_state22);

void player_update_state22(u32 a) {
  if (player_ground_step_done == 0 && sequence_hold == 0) {
    // A run jumps through state 43 instead of 41 and tests the whip before the tongue, which is
    // why it does not use the shared action test.
    if (pad(kJumpPressed)) {
      player_enter_state43(a);
      return;
    }
    if (pad(kWhipPressed)) {
      player_enter_state37(a);
      return;
    }
    if (pad(kTonguePressed)) {
      player_enter_state28_at_start(a);
      return;
    }
  }
  step_frames_by_distance(actor_at(a), px(11));
  player_ground_run(a, 0x8000);
}
RECOMP_CDECL(0x4249E0, player_update_state22);

// Shared by walking and running; the state number decides where a release or a turn leads. Several
// paths enter another state, so callers must do nothing more with the actor afterwards.
void player_ground_run(u32 a, i32 accel) {
  actor* p = actor_at(a);
  // During a held sequence the player is driven to the right without input, and collision and the
  // ground step are left out.
  const bool walk = sequence_hold != 0;
  // Letting go of both directions sends a run into state 24, while a walk settles directly into
  // standing.
  if (!pad(kRight) && !pad(kLeft) && !walk) {
    if (p->state == 22)
      player_enter_state24(a);
    else
      player_enter_settle(a);
    return;
  }
  if (p->state == 22 && !pad(kRunHeld) && !walk) {
    player_start_walk(a);
    return;
  }
  if (p->state == 21 && pad(kRunHeld)) {
    player_enter_state22(a);
    return;
  }
  const auto turn = [&] {
    if (p->state == 22)
      player_enter_state24(a);
    else
      player_enter_state27(a);
  };
  if (pad(kRight) || walk) {
    // The sign of ax still shows the way the player was driven before: with ax at -0x8000,
    // pressing Right turns instead of accelerating. An ax of 0 counts as no conflict.
    if (p->ax < 0) return turn();
    p->flags |= kActorFlipX;
    p->ax = accel;
  } else {
    if (p->ax > 0) return turn();
    p->flags &= ~kActorFlipX;
    p->ax = -accel;
  }
  player_move_horizontal(a);
  if (walk) return;
  player_collide_horizontal(level_map(), a);
  if (player_ground_step_done == 0 && player_step_to_ground(level_map(), a) == 0) {
    // Set before the fall begins, so that a ground state entered again from there does not repeat
    // the step.
    player_ground_step_done = 1;
    player_fall_start(a);
    return;
  }
  player_ground_step_done = 1;
  if (wall_ahead(a)) player_enter_state10(a);
}

// --- state 9, sliding
void player_enter_state9(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 9;
  p->anim = 49;
  p->vx_limit = px(8);
  // The enter routine's update lowers this to 1 and the next one to 0, so the slide's own
  // acceleration starts on the second update.
  p->local1 = 2;
  player_update_state9(a);
}
RECOMP_CDECL(0x424290, player_enter_state9);

void player_update_state9(u32 a) {
  actor* p = actor_at(a);
  if (pad(kJumpPressed)) return player_enter_state40(a);
  // Running is the way to leave a slide by moving; a direction without the run button does not end
  // it.
  if ((pad(kLeft) || pad(kRight)) && pad(kRunHeld)) return player_enter_state22(a);
  if (pad(kTonguePressed)) return player_enter_state28_at_start(a);
  if (pad(kWhipPressed)) return player_enter_state37(a);
  if (p->local1 != 0) p->local1 -= 1;
  int dir = 0;  // 1 right, -1 left
  if (const actor* support = player_support(p)) {
    const u32 s = support_slide_bits(support);
    if (s == 0) return player_enter_state24(a);
    // Right wins if a support has both bits set.
    dir = (s & kSupportSlideRight) != 0 ? 1 : -1;
  } else {
    const u32 f = tile_flags(map_cell_attribute(level_map(), p->x, p->y));
    if ((f & kTileSlippery) == 0) return player_enter_state24(a);
    // The slippery mask is exactly the two side masks combined, so past the test above one of them
    // matches. Left wins if both do.
    dir = (f & kTileSlideLeft) != 0 ? -1 : (f & kTileSlideRight) != 0 ? 1 : 0;
  }
  if (dir > 0) p->flags |= kActorFlipX;
  if (dir < 0) p->flags &= ~kActorFlipX;
  if (dir != 0 && p->local1 == 0) p->ax = dir > 0 ? px(1) : px(-1);
  p->local0 += 1;
  if (p->local0 == 2) {
    p->local0 = 0;
    p->frame += 1;
  }
  player_move_horizontal(a);
  if (player_step_to_ground(level_map(), a) == 0) player_fall_start(a);
}
RECOMP_CDECL(0x424110, player_update_state9);

// --- state 10, pushing
void player_enter_state10(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->vx = 0;
  p->state = 10;
  p->anim = 56;
  p->ax = 0;
  player_update_state10(a);
}
RECOMP_CDECL(0x4244A0, player_enter_state10);

void player_update_state10(u32 a) {
  actor* p = actor_at(a);
  // The input is read once per chain. Pushing and walking can enter each other through their wall
  // tests, and the flag ends that exchange.
  if (player_push_input_done == 0) {
    player_push_input_done = 1;
    if (try_actions(a)) return;
    const bool right = facing_right(p);
    if (!pad(right ? kRight : kLeft)) return player_enter_state0(a);
    // Steps 2 px into the wall so that wall_ahead tells whether it is still there. If it is gone,
    // the player walks on; if not, the collision below deals with the overlap.
    p->x += right ? px(2) : px(-2);
    if (!wall_ahead(a)) return player_start_walk(a);
  }
  p->local0 += 1;
  if (p->local0 > 3) {
    p->local0 = 0;
    p->frame += 1;
  }
  player_move_horizontal(a);
  player_collide_horizontal(level_map(), a);
  if (player_step_to_ground(level_map(), a) == 0) player_fall_start(a);
}
RECOMP_CDECL(0x424360, player_update_state10);

// --- states 40 and 41, the crouches before a jump
void player_enter_state40(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 40;
  p->frame = 0;
  p->anim = 64;
  p->vx_limit = player_speed_limit_a;
  player_update_state40(a);
}
RECOMP_CDECL(0x424320, player_enter_state40);

void player_update_state40(u32 a) {
  actor* p = actor_at(a);
  p->frame += 1;
  // The enter routine's update shows frame 1, and the next update reaches 2 and jumps.
  if (p->frame == 2) player_jump_start(a);
}
RECOMP_CDECL(0x4242E0, player_update_state40);

void player_enter_state41(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 41;
  p->frame = 0;
  p->anim = 39;
  p->vx_limit = player_speed_limit_a;
  p->vy = -1;
  player_update_state41(a);
}
RECOMP_CDECL(0x424B80, player_enter_state41);

void player_update_state41(u32 a) {
  actor* p = actor_at(a);
  p->frame += 1;
  if (p->frame == 2) return player_jump_start(a);
  // The crouch keeps the direction, not the speed.
  const i32 v = p->vx;
  // Reduces the speed to one raw unit, 1/65536 px: -3 px becomes -1. The move and collision still
  // learn the side, but the player stays practically in place.
  p->vx = sign_of(v);
  player_move_horizontal(a);
  player_collide_horizontal(level_map(), a);
  p = actor_at(a);
  // Restored so that the jump starts with the full running speed, whatever the collision did to
  // the reduced one.
  p->vx = v;
  // Ground lost during the crouch starts the jump early instead of a fall, so a jump pressed at an
  // edge is not lost.
  if (player_step_to_ground(level_map(), a) == 0) player_jump_start(a);
}
RECOMP_CDECL(0x424AE0, player_update_state41);
