// The chain boss's encounter: the controller's states, the choice of lunge points, the arena
// that holds the scroll, the exit of the level, and the drawing and contact of the members.
#include <algorithm>

#include "game/actors/actor.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/objects/angles.h"
#include "game/objects/boss_a.h"
#include "game/objects/diag.h"
#include "game/objects/pending.h"  // sequence_timer_a/_b, play_substate, level_change_kind, game_progress_flags
#include "game/objects/progress.h"
#include "game/objects/vectors.h"
#include "game/platform/crt.h"
#include "game/platform/ui_strings.h"  // debug_level
#include "game/platform/voice.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"  // camera_position_x/_y, view_origin_x
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

constexpr i32 kFinalCamera = 0x26D00000;
constexpr i32 kPauseReset = 30;
constexpr i32 kEndHold = 180;
constexpr i32 kFinalCounter = 14;
constexpr i32 kSequenceModeBoss = 2;
constexpr u32 kSoundFinalArrive = 324;
constexpr u32 kArenaVoice = 37;
constexpr i32 kArenaScroll = 0x200000;
constexpr u32 kExitLevel = 51;
constexpr u32 kExitKind = 5, kExitRequest = 3;
constexpr i32 kFirstFrom[2] = {5, 312}, kFirstTo[2] = {8, 309};
constexpr i32 kFinalLength = 0xEA00000, kFinalOriginX = 0xB40000, kFinalOriginY = 0x19800000;
constexpr i32 kFinalAcceleration = 0xA200;

boss_a_block* st() { return boss_a_state_block(); }

// The texts of the debug lines are the game's, at addresses not known here: the lines name none.
void debug_line() {
  // Level 2 is the lowest debug level that prints; below it the phases and contacts pass without a
  // line.
  if (debug_level >= 2) crt_printf(0);
}

// Aims a lunge from cell (c1, r1) at cell (c2, r2) and enters the lunge phase. The differences are
// first point minus second, and the angle is that direction turned by a quarter with its low 16
// bits dropped. Swapping the two points therefore moves the origin as well as turning the aim
// round.
void lunge_between(i32 c1, i32 r1, i32 c2, i32 r2) {
  boss_a_block* s = st();
  const i32 dc = wsub(c1, c2), dr = wsub(r1, r2);
  s->length = vector_table_lookup(dc, dr);
  s->lunge_angle = angle_plus_quarter(vector_direction_lookup(px(dc), px(dr))) >> 16;
  // Cells are 32 pixels in 16.16 fixed point. The origin lies 52 pixels right of the first cell's
  // left edge, on its lower edge: cell (5, 312) gives x = 5 * 32 + 52 = 212 and y = 313 * 32 =
  // 10016.
  s->origin_x = wadd(wmul(c1, 0x200000), 0x340000);
  s->origin_y = wmul(wadd(r1, 1), 0x200000);
  boss_a_chain_reset(s->origin_x, s->origin_y);
  boss_a_motion_reset();
  s->phase = kBossAPhaseLunge;
}

void final_lunge() {
  boss_a_block* s = st();
  s->length = kFinalLength;
  s->lunge_angle = 0;
  s->origin_x = kFinalOriginX, s->origin_y = kFinalOriginY;
  boss_a_chain_reset(s->origin_x, s->origin_y);
  boss_a_motion_reset();
  // Written after the motion reset, so this lunge's acceleration stands whatever the reset leaves
  // in the field.
  s->acceleration = kFinalAcceleration;
  s->phase = kBossAPhaseFinal;
}

void level_exit() {
  // phase_step has no case for this phase, so while it stands later ticks do nothing and the exit
  // is requested once.
  st()->phase = kBossAPhaseDone;
  play_substate = kExitKind;
  level_change_kind = kExitRequest;
  game_progress_flags = static_cast<u8>(game_progress_flags | kProgressGathered);
  // The slot must be looked up while level_current_id still holds the level being left; after the
  // last assignment the progress bit would go to the level being entered.
  const u32 slot = objects_level_index(level_current_id, "level_current_id", "boss_a_controller_update");
  level_progress.set(slot, static_cast<u8>(level_progress.get(slot) | kProgressGathered));
  level_current_id = kExitLevel;
}

// Two distinct candidates near the camera, or -1 four times.
void pick_points(i32 out[4]) {
  boss_a_block* s = st();
  // A shift by 21 drops the 16 fraction bits and divides by 32 pixels: a camera at 0x26D00000 is
  // in row 310, so points in rows 309 to 317 qualify.
  const i32 camera_row = camera_position_y >> 21;
  u32 n = 0;
  for (u32 i = 0; i < kBossAPoints; ++i) {
    const i32 column = guest_read<i32>(boss_a_point_table + 8 * i);
    const i32 row = guest_read<i32>(boss_a_point_table + 8 * i + 4);
    // Stopping at the first row below the window relies on the table being sorted by ascending
    // row; an unsorted entry would hide the ones after it.
    if (row > camera_row + 7) break;
    if (row >= camera_row - 1 && n < kBossACandidates) {
      s->candidates[n][0] = column, s->candidates[n][1] = row;
      ++n;
    }
  }
  // Two different indices need at least two candidates. With one, the redraw loop below would
  // never end, and with none the remainder would divide by zero.
  if (n < 2) {
    std::fill(out, out + 4, -1);
    return;
  }
  const i32 i = crt_rand() % static_cast<i32>(n);
  i32 j = crt_rand() % static_cast<i32>(n);
  while (j == i) j = crt_rand() % static_cast<i32>(n);
  out[0] = s->candidates[i][0], out[1] = s->candidates[i][1];
  out[2] = s->candidates[j][0], out[3] = s->candidates[j][1];
}

// Runs one tick of the current phase. Lunge leads to pause and pause back to pick, while the final
// set-up leads through the final lunge and the hold to the exit.
void phase_step() {
  boss_a_block* s = st();
  switch (s->phase) {
    case kBossAPhasePick: {
      debug_line();
      i32 p[4];
      pick_points(p);
      // With too few points near the camera the phase stays at pick, and the choice is tried again
      // on the next tick.
      if (p[0] != -1) lunge_between(p[0], p[1], p[2], p[3]);
      break;
    }
    case kBossAPhaseLunge:
      debug_line();
      if (boss_a_lunge_update() != 0) s->phase = kBossAPhasePause;
      break;
    case kBossAPhasePause:
      boss_a_pause_countdown = wsub(boss_a_pause_countdown, 1);
      // The test is for below zero, so a countdown reset to 30 lasts 31 ticks.
      if (boss_a_pause_countdown < 0) {
        debug_line();
        boss_a_pause_countdown = kPauseReset;
        // A raised hit flag buys one more full pause: it is cleared here and the phase is left
        // alone, so the next pick waits for another countdown.
        if (s->hit_flag == 0)
          s->phase = kBossAPhasePick;
        else
          s->hit_flag = 0;
      }
      break;
    case kBossAPhaseFirst:
      lunge_between(kFirstFrom[0], kFirstFrom[1], kFirstTo[0], kFirstTo[1]);
      break;
    case kBossAPhaseFinalSetUp:
      final_lunge();
      break;
    case kBossAPhaseFinal:
      if (boss_a_lunge_update() != 0) {
        s->end_timer = kEndHold;
        s->phase = kBossAPhaseHold;
        sfx_play(kSoundFinalArrive, 255);
      }
      break;
    case kBossAPhaseHold:
      // Written again on each tick of the hold, so the view stays at this height until the exit
      // whatever else moves the camera.
      camera_position_y = kFinalCamera;
      s->end_timer = wsub(s->end_timer, 1);
      if (s->end_timer < 0) level_exit();
      break;
    default:
      break;
  }
}

}  // namespace

// A controller whose build made no chain runs nothing: the build is not tried again.
void boss_a_controller_update(u32) {
  if (!boss_a_chain_live()) return;
  boss_a_block* s = st();
  // In this mode the counter gains one on every third tick. It is compared on each tick, so while
  // it stays at 14 the final set-up is entered again and replaces whatever phase was running.
  if (sequence_timer_a == kSequenceModeBoss) {
    if (s->tick % 3 == 0) sequence_timer_b = wadd(sequence_timer_b, 1);
    if (sequence_timer_b == kFinalCounter) s->phase = kBossAPhaseFinalSetUp;
  }
  s->tick = wadd(s->tick, 1);
  phase_step();
}
RECOMP_CDECL(0x43A410, boss_a_controller_update);

// The guest's way into the same choice the pick phase makes. The arguments are guest addresses
// that receive the two points, or -1 in all four when there are fewer than two candidates. It also
// overwrites the shared candidate list and draws from the same random sequence.
void boss_a_pick_points(u32 column1, u32 row1, u32 column2, u32 row2) {
  i32 p[4];
  pick_points(p);
  guest_write<i32>(column1, p[0]);
  guest_write<i32>(row1, p[1]);
  guest_write<i32>(column2, p[2]);
  guest_write<i32>(row2, p[3]);
}
RECOMP_CDECL(0x439390, boss_a_pick_points);

// Lives in the last list, after the camera has followed the player: the scroll stays put.
void boss_a_arena_update(u32) {
  boss_a_arena_tick = wadd(boss_a_arena_tick, 1);
  // The tick is advanced before these tests, so a count starting at 0 first queues at 60. At
  // multiples of 240 both calls are made, the queueing first.
  if (boss_a_arena_tick % 60 == 0) voice_queue_group(kArenaVoice);
  if (boss_a_arena_tick % 240 == 0) voice_play(kArenaVoice);
  camera_position_x = kArenaScroll;
  view_origin_x = kArenaScroll;
}
RECOMP_CDECL(kBossAArenaUpdateEntry, boss_a_arena_update);

// Only the head, member 2 and the tail are drawn turned along their travel.
void boss_a_segment_draw(u32 a) {
  actor* r = actor_at(a);
  switch (r->local1) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
      // This clears the angle in the record itself, so later readers, the shadow's copy among
      // them, see 0 until it is written again.
      r->angle = 0;
      break;
    default:
      break;
  }
  sprite_draw_actor(a);
}
RECOMP_CDECL(0x43A780, boss_a_segment_draw);

// One copy of each member, wider and further down and right the higher the member is.
void boss_a_shadow_draw(u32 shadow) {
  actor* sh = actor_at(shadow);
  const boss_a_block* s = st();
  for (u32 k = 0; k < kBossAMembers; ++k) {
    const u32 m = boss_a_member(k);
    if (m == 0) continue;
    const actor* r = actor_at(m);
    const i32 h = s->heights[k][0];
    // Height adds to a width of 1.0 (0x10000), rounded down to steps of 0x80. A height of
    // 0x600000, 96 pixels, gives 0x10000 after the division and 0x8000 after the shift, so the
    // width is 1.5.
    sh->scale_x = wadd(static_cast<i32>(static_cast<u32>((h / 96) >> 1) & 0xFFFFFF80u), 0x10000);
    // The offset is 160/256 of the height, so 96 pixels of height move the shadow 60 pixels on
    // both axes.
    const i32 o = wmul(h >> 8, 160);
    sh->x = wadd(r->x, o), sh->y = wadd(r->y, o);
    sh->angle = r->angle, sh->anim = r->anim, sh->frame = r->frame;
    sprite_draw_actor(shadow);
  }
}
RECOMP_CDECL(kBossAShadowDrawEntry, boss_a_shadow_draw);

namespace {
// The kind of a stored hit rectangle, or -1 without one.
i32 rect_kind(u32 rect) { return guest_span_ok(rect, 2) ? rd16(rect) : -1; }
}  // namespace

void boss_a_segment_contact(u32 a, u32 contact) {
  if (!guest_span_ok(contact, 4) || rd32(contact) == 0) return;
  const actor* r = actor_at(a);
  // Both fields hold guest addresses of hit rectangles, and the 16-bit word at the start of each
  // is its kind.
  const i32 own = rect_kind(r->contact_kind), other = rect_kind(r->contact_info);
  const u32 partner = r->partner;
  const bool player = partner != 0 && ((actor_at(partner)->flags & kActorCollisionClassBits) >> 8) == 2;
  // The player is hurt by a rectangle of kind 1, or by two rectangles of equal kind. The test for
  // own >= 0 keeps two absent rectangles, both -1, from counting as a match.
  if (player && player_halo_powerup == 0 && (own == 1 || (own == other && own >= 0))) {
    debug_line();
    player_hurt();
    return;
  }
  // Reached by partners other than the player too, and by a player whom the halo or the kinds
  // spared; only the other side's kind decides.
  if (other == 1) boss_a_hit_flag = 1;
}
RECOMP_CDECL(0x43A7C0, boss_a_segment_contact);
