// Crawling through a tube: the crawl in eight directions with the head along an axis (46) and
// the turn to a new axis in sixteenth turns (50).
#include <cstdlib>

#include "game/actors/actor.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/player/tube.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimCrawl = 67, kAnimRest = 72;
constexpr i32 kQuarter = 0x400000, kHalf = 0x800000, kTurnStep = 0x100000;

struct tube_step {
  i32 dx = 0, dy = 0, frame_step = 0;
  bool turn = false;  // the state hands over to the turn
};

// The forward button first, then the two sides (with forward: the diagonals; alone: the
// turn), then the backward button.
tube_step crawl_step(i32 angle, i32 s) {
  const i32 d = 2 * s / 3;
  struct axis_row {
    i32 angle;
    u32 forward, side_a, side_b, backward;
    i32 fx, fy, ax, ay, bx, by;  // the forward step and the two diagonals
  };
  static constexpr axis_row rows[] = {
      {0, kUp, kLeft, kRight, kDown, 0, -1, -1, -1, 1, -1},
      {kQuarter, kRight, kUp, kDown, kLeft, 1, 0, 1, -1, 1, 1},
      {kHalf, kDown, kLeft, kRight, kUp, 0, 1, -1, 1, 1, 1},
      {kHalf + kQuarter, kLeft, kUp, kDown, kRight, -1, 0, -1, -1, -1, 1},
  };
  tube_step out;
  for (const axis_row& r : rows) {
    if (r.angle != angle) continue;
    if (pad(r.forward)) {
      out.frame_step = 1;
      if (pad(r.side_a)) {
        out.dx = r.ax * d;
        out.dy = r.ay * d;
      } else if (pad(r.side_b)) {
        out.dx = r.bx * d;
        out.dy = r.by * d;
      } else {
        out.dx = r.fx * s;
        out.dy = r.fy * s;
      }
    } else if (pad(r.side_a) || pad(r.side_b)) {
      out.turn = true;
    } else if (pad(r.backward)) {
      out.frame_step = -1;
      out.dx = -r.fx * s;
      out.dy = -r.fy * s;
    }
    return out;
  }
  out.turn = true;  // between the axes
  return out;
}

void set_anim(actor* p, i32 anim) {
  if (p->anim == anim) return;
  p->anim = anim;
  p->frame = 0;
  p->local0 = 0;
}

}  // namespace

// --- state 46, the tube crawl
void player_enter_state46(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->vy = 0;
  p->vx = 0;
  p->local0 = 0;
  p->state = 46;
  p->anim = kAnimCrawl;
  p->frame = 6;
  player_bounce_count = 0;
  player_update_state46(a);
}
RECOMP_CDECL(0x426CA0, player_enter_state46);

void player_update_state46(u32 a) {
  player_surface_contact(a);
  if (player_sensor_enclosed(a) == 0) return player_enter_state57(a);
  if (pad(kJumpPressed) && !pad(kUp)) return player_enter_state57(a);
  if (pad(kWhipPressed)) return player_enter_state47(a);
  if (pad(kTonguePressed)) return player_enter_state51(a);
  actor* p = actor_at(a);
  const bool fast = pad(kRunHeld);
  const tube_step st = crawl_step(p->angle, fast ? px(7) : px(5));
  if (st.turn) return player_enter_state50(a);
  if (st.dx != 0 || st.dy != 0) {
    set_anim(p, kAnimCrawl);
    const i32 x0 = p->x, y0 = p->y;
    // Each axis is kept only where its leading side is blocked.
    if (st.dx != 0) {
      p->x += st.dx;
      if ((st.dx > 0 ? player_sensor_right_full(a) : player_sensor_left_full(a)) == 0) actor_at(a)->x = x0;
    }
    if (st.dy != 0) {
      actor_at(a)->y += st.dy;
      if ((st.dy > 0 ? player_sensor_bottom_full(a) : player_sensor_top_full(a)) == 0) actor_at(a)->y = y0;
    }
    p = actor_at(a);
    if (p->x != x0 || p->y != y0) {
      p->local0 += fast ? 0xD000 : 0xB000;
      if (p->local0 > 0x10000) {
        p->local0 -= 0x10000;
        p->frame += st.frame_step;
        if (p->frame < 0) p->frame = 7;
      }
    }
  } else {
    set_anim(p, kAnimRest);
    p->local0 += 0x4000;
    if (p->local0 > 0x10000) {
      p->local0 -= 0x10000;
      p->frame += 1;
    }
  }
  player_alt_draw_request = 1;
}
RECOMP_CDECL(0x426690, player_update_state46);

static void tube_crawl_inner_entry(u32 entry) {
  hle_fatal("player tube crawl entered in its middle at 0x%08X", entry);
}
RECOMP_ENTRY(0x426B38, tube_crawl_inner_entry);
RECOMP_ENTRY(0x426B41, tube_crawl_inner_entry);
RECOMP_ENTRY(0x426BFA, tube_crawl_inner_entry);
RECOMP_ENTRY(0x426C2F, tube_crawl_inner_entry);
RECOMP_ENTRY(0x426C7D, tube_crawl_inner_entry);

// --- state 50, the tube turn
void player_enter_state50(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 50;
  p->local0 = 0;
  // With no direction held the turn aims an eighth on.
  if (!pad(kLeft) && !pad(kRight) && !pad(kUp) && !pad(kDown))
    tube_turn_target = static_cast<i32>((static_cast<u32>(p->angle) + 0x200000) & 0xFF0000);
  player_update_state50(a);
}
RECOMP_CDECL(0x426620, player_enter_state50);

void player_update_state50(u32 a) {
  player_surface_contact(a);
  if (pad(kRight))
    tube_turn_target = kQuarter;
  else if (pad(kLeft))
    tube_turn_target = kHalf + kQuarter;
  else if (pad(kDown))
    tube_turn_target = kHalf;
  else if (pad(kUp))
    tube_turn_target = 0;
  actor* p = actor_at(a);
  const i32 target = tube_turn_target;
  const i32 diff = static_cast<i32>(static_cast<u32>(target) - static_cast<u32>(p->angle));
  const i64 size = std::llabs(static_cast<i64>(diff));
  u32 angle = static_cast<u32>(p->angle);
  if (size <= kHalf) {
    const u32 step = static_cast<u32>(size < kTurnStep ? size : kTurnStep);
    angle = diff <= 0 ? angle - step : angle + step;
  } else {
    const i32 back = static_cast<i32>(angle - static_cast<u32>(target));
    angle = back <= 0 ? angle - kTurnStep : angle + kTurnStep;
  }
  p->angle = static_cast<i32>(angle & 0xFF0000);
  // Centring: away from every side that is not blocked.
  if (player_sensor_left_full(a) == 0) actor_at(a)->x += px(4);
  if (player_sensor_right_full(a) == 0) actor_at(a)->x -= px(4);
  if (player_sensor_top_full(a) == 0) actor_at(a)->y += px(4);
  if (player_sensor_bottom_full(a) == 0) actor_at(a)->y -= px(4);
  if ((actor_at(a)->angle & 0x3F0000) == 0 && player_sensor_enclosed(a) == 0) player_enter_state57(a);
  // Tested after the let-go as well: the crawl goes on top while the angle still matches.
  if (actor_at(a)->angle == tube_turn_target) player_enter_state46(a);
  player_alt_draw_request = 1;
}
RECOMP_CDECL(0x4264C0, player_update_state50);
