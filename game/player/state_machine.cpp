// The player's frame: the checks every state shares around one or two runs of the state
// through the per-state tables.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/random.h"
#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/flow/level.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/pad.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "graphics/game_words.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// Runs one frame of the player actor. player_update saves the old position and pose, starts
// power-ups, turns an attach request into a pending state and calls player_state_step, a second
// time when the trail power-up meets a state flagged for it. Each step settles level exits, then
// calls the ENTER of pending_state or, with none pending, the current state's UPDATE through guest
// tables, and ends with the view and map limits. While the game is frozen or in the hurt pause the
// steps are skipped, but the closing work on contacts, linked actors and camera still runs.
constexpr i32 px(i32 n) { return n * 0x10000; }

// Scroll-lock limits relative to the view's top-left corner.
constexpr i32 kViewLimitLow = px(-20), kViewLimitRight = px(340), kViewLimitBelow = px(260);
constexpr u32 kWaterVoice = 81;
constexpr u32 kPuffEvery = 3;
constexpr i32 kQuipEvery = 100;

void follow_hot_spots(u32 a, bool follow, guest_word<u32> first, guest_word<u32> second) {
  const guest_word<u32> pair[2] = {first, second};
  if (!follow) {
    // The second is only looked at after the first (a 0 word is a failed spawn: skipped).
    for (const auto& w : pair) {
      const u32 h = w;
      if (h != 0 && actor_at(h)->collision_node != 0) collision_reregister(h, 0);
    }
    return;
  }
  // The offsets go to two locals on the guest stack, as the game keeps them.
  g_esp -= 8;
  const u32 dx = g_esp, dy = g_esp + 4;
  for (u32 i = 0; i < 2; ++i) {
    const u32 h = pair[i];
    // A missing hot spot or a 0 handle leaves that actor where it was. The jump stays inside the
    // loop, so g_esp is still restored after it.
    if (actor_frame_hot_spot(a, 0, i, dx, dy) == 0 || h == 0) continue;
    actor* r = actor_at(h);
    if (r->collision_node == 0) collision_reregister(h, 2);
    r->x = actor_at(a)->x + static_cast<i32>(rd32(dx));
    r->y = actor_at(a)->y + static_cast<i32>(rd32(dy));
  }
  g_esp += 8;
}

void take_exit_request() {
  // An exit already chosen wins: the request words stay untouched until checkpoint_number and
  // exit_level are both free again.
  if (checkpoint_number > 0 || exit_level >= 0) return;
  if (exit_request_checkpoint > 0) {
    checkpoint_number = exit_request_checkpoint;
    exit_level = static_cast<i32>(level_id.get());
  }
  // A requested level replaces the current level set for a checkpoint. Checkpoint 2 requested in
  // level 5 gives exit_level 5 with a request level of -1, but 7 with a request level of 7.
  if (exit_request_level >= 0) exit_level = exit_request_level;
  exit_case = exit_request_case;
  exit_request_case = -1;
}

void carry_out_exit_case(u32 a) {
  const i32 c = exit_case;
  if (c < 0) return;
  if (c <= 4) {
    switch (rd32(level_exit_switch + 4 * static_cast<u32>(c))) {
      case kExitLeave:
        player_leave_level();
        break;
      case kExitToHub:
        // The target is the low four bits of the level's attribute byte plus 0x30: a byte of 0x23
        // gives level 0x33.
        exit_level =
            (guest_read<u8>(level_attr + kLevelAttrBytes * player_checked_level(level_id)) & 0xF) + 0x30;
        actor_at(a)->pending_state = 2;
        break;
      case kExitWarpOut:
        actor_at(a)->pending_state = 2;
        break;
      default:
        hle_fatal("player exit case %d names no action (0x%08X)", c, rd32(level_exit_switch + 4 * c));
    }
  }
  // Cases above 4 have no action but are still recorded as taken; the -1 keeps a case from running
  // twice.
  exit_case_taken = c;
  exit_case = -1;
}

void start_items(u32 a) {
  if (player_hit_flag != 0) {
    player_hit_flag = 0;
    // The newest entry is taken and the rest move up: {4, 2, -1} starts 4 and leaves {2, -1, -1}.
    // An empty history starts nothing. Either way player_item_resume waits for a later frame.
    const i32 g = player_powerup_history.get(0);
    if (g >= 0) {
      player_powerup_history.set(0, player_powerup_history.get(1));
      player_powerup_history.set(1, player_powerup_history.get(2));
      player_powerup_history.set(2, -1);
      player_powerup_pending_kind = g;
      player_powerup_pending = 1;
      player_start_powerup(a);
    }
    return;
  }
  const i32 g = player_item_resume;
  if (g != -1) {
    player_powerup_pending_kind = g;
    player_powerup_current = -1;
    player_powerup_pending = 1;
    player_item_resume = -1;
    player_start_powerup(a);
  }
}

}  // namespace

u32 player_state_word(u32 table, i32 state) {
  // Guest tables have no bounds of their own, so a bad state is caught here before a wrong word
  // can be used as a flag set or a call address.
  if (state < 0 || state >= kPlayerStates)
    hle_fatal("player state %d is outside the state tables (table 0x%08X)", state, table);
  return rd32(table + 4 * static_cast<u32>(state));
}

u32 player_checked_level(i32 id) {
  if (id < 0 || static_cast<u32>(id) >= kLevelCount) hle_fatal("level id %d is outside the level tables", id);
  return static_cast<u32>(id);
}

void player_state_step(u32 a) {
  actor* p = actor_at(a);
  player_alt_draw_request = 0;
  player_idle_input_done = 0;
  player_ground_step_done = 0;
  player_look_latch = 0;
  player_push_input_done = 0;

  take_exit_request();
  carry_out_exit_case(a);

  // Tested after the exit case, so 86 replaces a pending 2 or an attach state, unless the current
  // state's flags forbid it.
  if (player_forced_attach != 0 && player_forced_attach_enabled != 0 &&
      (player_state_word(player_state_flags, p->state) & kStateNoForcedAttach) == 0)
    p->pending_state = 86;

  if (p->pending_state < 0) {
    recomp_icall(player_state_word(player_state_update_table, p->state), {a});
  } else {
    const u32 enter = player_state_word(player_state_enter_table, p->pending_state);
    p->sprite_set = player_common_set;
    recomp_icall(enter, {a});
    // Cleared only after ENTER returns, so a pending_state written during ENTER is dropped. ENTER
    // routines change state by calling each other instead.
    p->pending_state = -1;
  }

  camera_keep_in_view_x(a, 0);
  camera_keep_in_view_y(a, 0);

  if (camera_scroll_lock_x != 0) {
    const i32 dx = p->x - camera_position_x;
    // Both limits are inclusive: with the camera at 100 px the player lives at 440 px and dies
    // just beyond it.
    if (dx < kViewLimitLow || dx > kViewLimitRight) player_die();
  }
  if (camera_scroll_lock_y != 0) {
    const i32 dy = p->y - camera_position_y;
    if (dy < kViewLimitLow || dy > kViewLimitBelow) player_die();
  }

  // player_update clears the water bit before the step, so this sees only water found since then.
  // The mask lets the voice through on one frame in 128.
  if ((p->flags2 & kActor2InWater) != 0 && (frame_counter & 0x7F) == 0) {
    voice_queue_group(kWaterVoice);
    voice_play(kWaterVoice);
  }

  if (player_puff_count != 0) {
    if (player_puff_countdown == 0) {
      // The countdown is set to 3 and drops to 2 in the same run, then 1, then 0, so puffs come
      // every third run. A double step counts as two runs.
      player_puff_countdown = kPuffEvery;
      player_puff_count = player_puff_count - 1;
      effect_spawn_puff(p->x, p->y, p->flags & kActorFlipX, p->angle, p->flags & kActorListMask);
    }
    player_puff_countdown = player_puff_countdown - 1;
  }

  if (!level_map_ok(level_record)) return;  // no map to keep the player inside
  const level_map_header* map = guest_rec<level_map_header>(rd32(level_record + kLevelMap));
  const i32 width = static_cast<i32>(map->width);
  const i32 height = static_cast<i32>(map->height);
  if (p->x < 0 || p->x >= width) p->x = width - 1;
  // Only the bottom edge is enforced for y; a negative y, above the map, is left alone.
  if (p->y >= height) p->y = height - 1;
}

void player_update(u32 a) {
  actor* p = actor_at(a);
  p->prev_x = p->x;
  p->prev_y = p->y;
  for (u32 i = 0; i < 4; ++i) p->snapshot[i] = 0;
  p->snapshot[kSnapshotAnim] = p->anim;
  p->snapshot[kSnapshotFrame] = p->frame;
  p->snapshot[kSnapshotFlags] = static_cast<i32>(p->flags);
  // Moves the water bit into the was-in-water bit, which must be the next one up, and clears the
  // current bit for this frame's checks to set again.
  p->flags2 = (p->flags2 & ~(kActor2InWater | kActor2WasInWater)) | ((p->flags2 & kActor2InWater) << 1);
  player_pair_b_request = 0;
  player_landed_flag = 0;

  if (game_frozen == 0 && player_hurt_pause == 0) {
    if ((level_id != kSpecialLevel && player_health <= 0) || player_leave_request != 0) {
      player_leave_level();
    } else {
      start_items(a);
      // Attaching needs a player who is not moving up. The request is cleared only after a live
      // frame, so it outlasts a freeze, unlike player_forced_attach.
      if (player_attach_request != 0 && player_attached == 0 && p->vy >= 0) {
        player_attached = 1;
        p->pending_state = (p->state >= 3 && p->state <= 5) ? 84 : 83;
      }
      // The timer runs from 100 down to -1 before it fires, so quips are 102 live frames apart.
      if (player_quip_timer < 0) {
        player_quip_timer = kQuipEvery;
        voice_queue_group(player_quip_groups.get(random_below(7)));
      } else {
        player_quip_timer = player_quip_timer - 1;
      }
      player_state_step(a);
      if (player_trail_powerup != 0 &&
          (player_state_word(player_state_flags, p->state) & kStateDoubleStep) != 0) {
        // The first run may have changed the animation, so a frame number it doesn't have goes
        // back to 0 before the second run.
        if (actor_current_frame_or_null(a) == 0) p->frame = 0;
        // Without this the second run would act on the same button bytes again. Byte 22 is kept on
        // purpose of the gap in the range.
        for (u32 b = 15; b <= 21; ++b) wr8(button_bytes + b, 0);
        wr8(button_bytes + 23, 0);
        player_state_step(a);
      }
      player_attach_request = 0;
    }
  }

  player_sensor_solid = 0;
  player_sensor_solid2 = 0;
  side_contact_actor = 0;
  player_contact_word = 0;
  player_forced_attach = 0;
  player_bump_value = 0;

  // Read after the steps, so the camera and the linked actors follow the state the player ended
  // in.
  const u32 flags = player_state_word(player_state_flags, p->state);
  player_camera_mode3 = state_camera_mode(flags) == 3 ? 1 : 0;
  // The request is cleared at the start of every update, so the pair stays in collision only while
  // a state asks for it in each frame; a frozen frame takes it out.
  follow_hot_spots(a, player_pair_b_request != 0, player_hotspot_b1, player_hotspot_b2);
  follow_hot_spots(a, (flags & kStatePairA) != 0, player_hotspot_a1, player_hotspot_a2);
  camera_set_state_mode(a);
  // The -1 written here is a mark: if it is still there at the end of the next update, nothing has
  // renewed the support and it is dropped.
  if (p->support2 == -1) p->support = 0;
  p->support2 = -1;
}
RECOMP_CDECL(0x415E80, player_update);
