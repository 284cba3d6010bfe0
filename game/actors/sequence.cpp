/*
 * Runs a scripted sequence as a byte stream, one step per call, in guest memory. Bytes from 101 up
 * are commands, run one after another until a wait, a posted handler or a lower byte comes; a
 * lower byte names an action, whose script runs over as many steps as it needs. After the stream,
 * a step runs the actor's second script, the timers, the command its scripts left in local1 and
 * its linked event scripts. State lives in guest words shared with the rest of the game, so the
 * install routine must have set the stream and the action entries first.
 */
#include "game/actors/sequence.h"

#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/diag.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/staging.h"
#include "game/collision/collision.h"
#include "game/collision/script_camera.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/pad.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

actor* rec(u32 a) { return actor_at(a); }
// Adds through unsigned, so an overflowing coordinate wraps instead of being undefined behaviour.
i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

constexpr u32 kVoiceGroup = 68;
// Mask that clears bits 24 to 28 of the flags and keeps the rest.
constexpr u32 kContactClassClear = 0xE0FFFFFF;
constexpr u8 kFirstCommand = 101;
constexpr i32 kTimerLimit = 500;

// What a command handler leaves the step to do.
enum class next { item, wait, posted };

// The stream-command handlers, by their guest entry addresses.
enum stream_handler : u32 {
  seq_camera_101 = 0x430262,
  seq_camera_102 = 0x43027D,
  seq_camera_103 = 0x430298,
  seq_camera_104 = 0x4302B3,
  seq_camera_105 = 0x4302CE,
  seq_camera_106 = 0x4302E9,
  seq_fade_black = 0x430304,
  seq_fade_flash = 0x43032C,
  seq_voice_group = 0x43035D,
  seq_release_a = 0x430376,
  seq_jump = 0x430382,
  seq_end_level = 0x43039D,
  seq_pad_lock = 0x4303C0,
  seq_pad_unlock = 0x4303CF,
  seq_move_player = 0x4303ED,
  seq_release_b = 0x430427,
  seq_vanish_player = 0x430433,
  seq_long_timer = 0x430446,
  seq_jump_if_away = 0x430455,
  seq_jump_if_past = 0x4304AD,
  seq_resume_label = 0x4304DE,
  seq_hit_label = 0x430505,
  seq_resume = 0x43052C,
  seq_nothing = 0x430540,
  seq_wait = 0x4305B2,
};

// The posted-command handlers.
enum posted_handler : u32 {
  // These are reached in two ways: through the number a script leaves in local1, or straight from
  // the stream, where they also end the reading of items for that step.
  post_extra_at_hot_spot = 0x43062D,
  post_extra_at = 0x43063B,
  post_extra_variant = 0x430655,
  post_clear_extra = 0x430660,
  post_timer_a = 0x43066C,
  post_timer_b = 0x430682,
  post_camera_mode = 0x430698,
  post_zoom_min = 0x4306A5,
  post_zoom_max = 0x4306B2,
  post_beam_on = 0x4306BF,
  post_beam_off = 0x4306CB,
};

bool stream_ok(u32 n) {
  const u32 at = sequence_stream;
  return at != 0 && guest_span_ok(at, n);
}

// The i16 operand at the stream, or 0 (the stream left where it is) past memory.
i32 operand(const char* what) {
  // The read gets the address of the stream word, not its value, so it can move the stream on by 2
  // itself.
  if (stream_ok(2)) return sequence_read_i16(sequence_stream.addr);
  actor_line("sequence %s: operand at 0x%08X lies outside guest memory", what, sequence_stream.get());
  return 0;
}

// The offset counts from the operand's own address, not from the byte after it: an operand at
// 0x1000 holding -6 leads to 0xFFA. The address must therefore be taken before the read moves the
// stream. An unreadable operand counts as 0 and leaves the stream at the operand.
void jump_by_operand() {
  const u32 at = sequence_stream;
  const i32 v = operand("jump");
  sequence_stream = at + static_cast<u32>(v);
}

// Gives 0 unless the whole actor record is readable, so callers need to test only for 0 before
// they touch the player.
u32 player() {
  const u32 p = player_actor;
  return p != 0 && guest_span_ok(p, kActorBytes) ? p : 0;
}

void zoom(i32 mode, i32 lo, i32 hi) {
  camera_mode = mode;
  camera_zoom_min = lo;
  camera_zoom_max = hi;
}

// Returns false for a target that is not one of these handlers, which lets the caller try the
// stream commands. Handlers that need an argument take it from the actor's local4.
bool posted(u32 target, u32 a) {
  actor* r = rec(a);
  switch (target) {
    case post_extra_at_hot_spot:
      sequence_spawn_extra_at_hot_spot(a);
      return true;
    case post_extra_at:
      sequence_spawn_extra_at(a, r->local4, 0xC80000);
      return true;
    case post_extra_variant:
      sequence_spawn_extra_variant(a);
      return true;
    case post_clear_extra:
      sequence_extra = 0;
      return true;
    case post_timer_a:
      sequence_timer_a = 0;
      sequence_timer_a_on = 1;
      return true;
    case post_timer_b:
      sequence_timer_b = 0;
      sequence_timer_b_on = 1;
      return true;
    case post_camera_mode:
      camera_mode = r->local4;
      return true;
    case post_zoom_min:
      camera_zoom_min = r->local4;
      return true;
    case post_zoom_max:
      camera_zoom_max = r->local4;
      return true;
    case post_beam_on:
      beam_on = 1;
      return true;
    case post_beam_off:
      beam_on = 0;
      return true;
    default:
      return false;
  }
}

next run_command(u32 target, u32 a) {
  switch (target) {
    case seq_camera_101:
      zoom(101, 0x10000, 0x10000);
      break;
    case seq_camera_102:
      zoom(102, 0x10000, 0x10000);
      break;
    case seq_camera_103:
      zoom(103, 0x10000, 0x10000);
      break;
    case seq_camera_104:
      zoom(104, 0x10000, 0x20000);
      break;
    case seq_camera_105:
      zoom(105, 0x20000, 0x20000);
      break;
    case seq_camera_106:
      zoom(106, 0x20000, 0x20000);
      break;
    case seq_fade_black:
      // While another fade is active the command is dropped, not delayed: the stream goes on to
      // its next item.
      if (fade_active == 0) fade_start(1, 0, 0, 0, 0, 0, 0);
      break;
    case seq_fade_flash:
      if (fade_active == 0) fade_start(60, 0, 255, 0, 255, 0, 255);
      break;
    case seq_voice_group:
      voice_set_group(90);
      sequence_voice_override = 1;
      break;
    case seq_release_a:
      prop_release_a = 1;
      break;
    case seq_jump:
      jump_by_operand();
      break;
    case seq_end_level:
      play_substate = 0xFFFFFFFFu;
      game_mode = 5;
      level_change_kind = 1;
      break;
    case seq_pad_lock:
      sequence_pad_lock = 1;
      break;
    case seq_pad_unlock:
      voice_play(90);
      voice_clear_group();
      sequence_pad_lock = 0;
      break;
    case seq_move_player: {
      // Both operands are read before the player is looked up, so the stream passes all 4 bytes
      // even when there is no player.
      const i32 dx = operand("move"), dy = operand("move");
      if (const u32 p = player()) {
        // The operand is in whole units and the coordinate has 16 fraction bits: -2 becomes
        // 0xFFFE0000, a move of 2 units to the left. The shift is done unsigned because the
        // operand may be negative.
        rec(p)->x = add(rec(p)->x, static_cast<i32>(static_cast<u32>(dx) << 16));
        rec(p)->y = add(rec(p)->y, static_cast<i32>(static_cast<u32>(dy) << 16));
      }
      break;
    }
    case seq_release_b:
      prop_release_b = 1;
      break;
    case seq_vanish_player:
      if (const u32 p = player()) actor_start_static_vanish(p);
      break;
    case seq_long_timer:
      rec(a)->timer = 100000;
      break;
    case seq_jump_if_away:
    case seq_jump_if_past: {
      const u32 p = player();
      bool jump = false;
      if (p != 0) {
        const i32 x = rec(p)->x, y = rec(p)->y;
        // In whole units, the first test holds when x is below 900 and either y is above 416 or x
        // is below 352; the second needs x above 1200. Without a player neither jump is taken.
        jump =
            target == seq_jump_if_away ? (y > 0x1A00000 || x <= 0x15FFFFF) && x <= 0x383FFFF : x > 0x4B00000;
      }
      // The operand must be consumed even when the jump is not taken, or its two bytes would be
      // read as the next items.
      if (jump)
        jump_by_operand();
      else
        operand("jump");
      break;
    }
    case seq_resume_label:
    case seq_hit_label: {
      // Labels use the same base as jumps, the operand's own address. Only the target is stored
      // here; reading goes on after the operand.
      const u32 at = sequence_stream;
      const u32 label = at + static_cast<u32>(operand("label"));
      (target == seq_resume_label ? sequence_resume_label : sequence_hit_label) = label;
      break;
    }
    case seq_resume:
      // Zeroes the same timer that seq_long_timer sets to 100000, then goes on reading at the
      // stored resume label.
      rec(a)->timer = 0;
      sequence_stream = sequence_resume_label.get();
      break;
    case seq_nothing:
      break;
    case seq_wait:
      if (stream_ok(1)) {
        // A count of 3 makes the next three steps return early, and the fourth reads the stream
        // again. The step ends here even if the count could not be read.
        sequence_wait = rd8(sequence_stream);
        sequence_stream = sequence_stream + 1;
      } else {
        actor_line("sequence wait: operand at 0x%08X lies outside guest memory", sequence_stream.get());
      }
      return next::wait;
    default:
      // Targets known to neither switch are called by guest address with the actor as argument,
      // and the stream then goes on as after a normal command.
      if (posted(target, a)) return next::posted;
      recomp_icall(target, {a});
      break;
  }
  return next::item;
}

// Overwrites the actor's main script thread with entry n of the action table, whose entries lie 32
// bytes apart; action 3 starts at offset 96.
void copy_action(u32 a, u32 n) {
  guest_copy_in(a + offsetof(actor, script_main), guest_host(action_table + 32 * n),
                sizeof(anim_script_thread));
}

}  // namespace

// p is the guest address of a word holding the read address; that word moves on by 2 and the value
// is sign-extended. The range is not checked here, so the caller must do it, as operand() does.
i32 sequence_read_i16(u32 p) {
  const u32 q = rd32(p);
  wr32(p, q + 2);
  return static_cast<i16>(rd16(q));
}

// Runs one step of action n and returns 0 while its script still has a position, 1 once it has
// ended. A number outside the table also returns 1, so the stream moves past it.
u32 sequence_action_start(u32 a, u32 n) {
  if (n >= kActions) {
    actor_line("sequence action %u does not exist; taken as ended", n);
    return 1;
  }
  // Only a change of action loads a new thread; the same number again continues where the script
  // stopped.
  if (static_cast<i32>(n) != sequence_last_action) copy_action(a, n);
  actor* r = rec(a);
  if (r->script_main.pc != 0)
    r->script_main.pc = actor_run_script(a, a + offsetof(actor, script_main), r->script_main.pc, 0);
  sequence_last_action = static_cast<i32>(n);
  if (rec(a)->script_main.pc != 0) return 0;
  // Reloads the ended action at once, because a repeat of the same number in the stream skips the
  // copy above and would otherwise find a finished thread.
  copy_action(a, n);
  return 1;
}
RECOMP_CDECL(0x42E8B0, sequence_action_start);

void sequence_script_step(u32 a) {
  const anim_script_budget budget(a);  // the frame's scripts share the actor's count
  sequence_frame = sequence_frame + 1;
  // Counted before the wait test, so these voice calls keep their rhythm during a wait.
  if (sequence_frame % 60 == 0) voice_queue_group(kVoiceGroup);
  if (sequence_frame % 240 == 0) voice_play(kVoiceGroup);
  if (sequence_wait > 0) {
    sequence_wait = sequence_wait - 1;
    return;
  }
  actor_take_snapshot(a);
  if (sequence_pad_lock != 0) {
    // Wiped before this step's commands and scripts run. A lock command read further down
    // therefore takes effect from a later step.
    guest_fill(button_bytes + kButtonHeld, 0, 12);
    guest_fill(button_bytes + kButtonPressed, 0, 12);
    wr32(button_bytes + kButtonWord, 0);
  }
  // Without a readable stream the step runs without its items.
  bool items = stream_ok(1);
  if (!items)
    actor_line("sequence stream 0x%08X lies outside guest memory; no items read", sequence_stream.get());
  u32 b = 0;
  if (items) {
    b = rd8(sequence_stream);
    sequence_stream = sequence_stream + 1;
  }
  // Kept for the list change at the end, which compares local2 before and after this step's
  // movement and scripts.
  sequence_depth_before = rec(a)->local2;
  rec(a)->flags &= kContactClassClear;
  map_move_step_x(a);
  map_move_step_y(a);
  bool skip_to_posted_clear = false;
  for (u32 count = 0; items && b >= kFirstCommand; ++count) {
    // Jumps can form a loop with no action or wait in it, which would never leave this step; the
    // limit breaks it off.
    if (count == kSequenceStepLimit) {
      actor_line("sequence stream loops without an action or a wait at 0x%08X; step ended",
                 sequence_stream.get());
      actor_support_reset(a);
      return;
    }
    // Two look-ups: the command byte itself, not its distance from 101, picks an index byte, and
    // that picks the 32-bit handler address.
    const u32 k = rd8(sequence_command_index + b);
    const next n = run_command(rd32(sequence_command_targets + 4 * k), a);
    if (n == next::wait) {
      actor_support_reset(a);
      return;
    }
    if (n == next::posted) {
      skip_to_posted_clear = true;
      items = false;
      break;
    }
    if (!stream_ok(1)) {
      actor_line("sequence stream 0x%08X lies outside guest memory; no items read", sequence_stream.get());
      items = false;
      break;
    }
    b = rd8(sequence_stream);
    sequence_stream = sequence_stream + 1;
  }
  if (!skip_to_posted_clear) {
    // An unfinished action puts its byte back, so the next step that reads the stream meets the
    // same action again. A finished one leaves the stream on the following item.
    if (items && sequence_action_start(a, b) == 0) sequence_stream = sequence_stream - 1;
    if (const u32 pc = rec(a)->script_second.pc)
      rec(a)->script_second.pc = actor_run_script(a, a + offsetof(actor, script_second), pc, -1);
    // Timer b counts only while timer a is off. Either one runs up to 500, and the next count
    // returns it to 0 and switches it off.
    if (sequence_timer_a_on != 0) {
      sequence_timer_a = sequence_timer_a + 1;
      if (sequence_timer_a > kTimerLimit) {
        sequence_timer_a = 0;
        sequence_timer_a_on = 0;
      }
    } else if (sequence_timer_b_on != 0) {
      sequence_timer_b = sequence_timer_b + 1;
      if (sequence_timer_b > kTimerLimit) {
        sequence_timer_b = 0;
        sequence_timer_b_on = 0;
      }
    }
    const i32 post = rec(a)->local1;
    if (post >= 1 && post <= static_cast<i32>(kSequencePosted)) {
      const u32 target = rd32(sequence_post_targets + 4 * static_cast<u32>(post));
      // A stream handler named here does its work; the stream is read again next frame.
      if (!posted(target, a) && run_command(target, a) == next::wait) {
        actor_support_reset(a);
        return;
      }
    }
  }
  if (rec(a)->local1 != 0) rec(a)->local1 = 0;
  for (u32 s = 0; s < 12 && !anim_script_budget::spent(); ++s) {
    // The link is copied first, so the script started from it may change the actor's links without
    // affecting this call. The scratch thread keeps the actor's own two threads untouched, and the
    // returned position is dropped.
    const anim_script_link l = rec(a)->links[s];
    if (l.event != 0 && actor_event_holds(a, l.event))
      actor_run_script(a, sequence_scratch_thread, l.pc, l.event);
  }
  // The order of the tests matters: a fall from 0x12000 straight to 0 matches the second and goes
  // to list 2, while a fall from 0x9000 to 0 goes to list 3. Rising past 0x8000 also gives list 2.
  const i32 before = sequence_depth_before, now = rec(a)->local2;
  if (before <= 0x8000 && now > 0x8000)
    actor_move_to_list(a, 2);
  else if (before > 0x10000 && now <= 0x10000)
    actor_move_to_list(a, 2);
  else if (before > 0 && now == 0)
    actor_move_to_list(a, 3);
  actor_support_reset(a);
}
RECOMP_CDECL(0x430090, sequence_script_step);

void sequence_script_install(u32 a, u32) {
  actor* r = rec(a);
  if (r->local0 == 128) {
    r->anim = 0;
    r->frame = 1;
    r->flags2 |= kActor2StaticProof;
    return;
  }
  if (r->local0 != 1024) return;
  actor_script_start_or_trigger(a, 0);
  r = rec(a);
  const u32 s = r->sprite_set;
  // Follows sprite set, script directory and table, checking each address before it is read. If
  // one is missing, the stream and the action entries keep their values, but the actor is still
  // recorded as installer.
  const u32 dir = s != 0 && guest_span_ok(s + offsetof(sprite_set, scripts), 4)
                      ? rd32(s + offsetof(sprite_set, scripts))
                      : 0;
  const u32 table = dir != 0 && guest_span_ok(dir, 4) ? rd32(dir) : 0;
  if (table != 0 && guest_span_ok(table, 32)) {
    sequence_stream = rd32(table + 4);
    // Words 2 to 7 of the table are the script starts of actions 0 to 5; action 2 is read at
    // offset 16 and written at offset 64 of the action table. A zero word leaves that entry as it
    // was.
    for (u32 i = 0; i < 6; ++i)
      if (const u32 pc = rd32(table + 8 + 4 * i)) wr32(action_table + 32 * i, pc);
  }
  sequence_installer = a;
  r->flags2 |= kActor2Transform;
  prop_burst_flag = 0;
}
RECOMP_CDECL(0x4313D0, sequence_script_install);

// Entries inside the step resume it with the guest registers as they stand, which no routine
// here keeps: they stop.
namespace {
// One instance per address lets the message name the entry that was called, since the function
// receives no argument.
template <u32 VA>
void sequence_inner_entry() {
  hle_fatal("entry 0x%08X inside sequence_script_step is not available", VA);
}
#define SEQUENCE_INNER(va) \
  { va, &sequence_inner_entry<va>, "sequence_script_step" }
const recomp_registrar g_sequence_inner[] = {SEQUENCE_INNER(0x430244), SEQUENCE_INNER(0x430540),
                                             SEQUENCE_INNER(0x4305B2), SEQUENCE_INNER(0x430616),
                                             SEQUENCE_INNER(0x4306D5), SEQUENCE_INNER(0x43076D)};
#undef SEQUENCE_INNER
}  // namespace
