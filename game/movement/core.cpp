// The player's per-frame motion: speed integration with friction, limits, water, conveyors and
// the pull point; the map queries every state uses; the probe callbacks and the bump reaction.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/collision/contact_words.h"
#include "game/collision/fixed.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/diag.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/switch_cases.h"
#include "game/platform/ui_strings.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "game/render/sprites.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace ra = routine_address;

namespace {

inline constexpr u32 kStateFriction = 0x40;
inline constexpr u32 kStatePullOnSpeed = 0x20;
inline constexpr u32 kSolid = 0x80000000;
// An eighth of a pixel per frame, in 16.16 fixed point.
inline constexpr i32 kFriction = 0x2000;

u32 state_flags(const actor* p) { return player_state_word(player_state_flags, p->state); }

u32 cell_flags(u32 cell) { return cell != 0 ? tile_flags_of_attribute(rd16(cell + kCellAttribute)) : 0; }

i32 magnitude(i32 v) { return v < 0 ? wneg(v) : v; }

// Case words already reported as unknown, so each is said once.
std::vector<u32> g_unknown_conveyor_words;
void unknown_words_reset() { g_unknown_conveyor_words.clear(); }
TOV_ON_RESET(unknown_words_reset);

// The attribute must not be below kConveyorFirst, or the table offset would run backwards;
// tile_conveyor_step checks the range first.
conveyor_action conveyor_action_of(u32 attribute) {
  const u32 index = rd8(conveyor_case_table + attribute - kConveyorFirst);
  const u32 word = index < kConveyorCaseWords ? rd32(conveyor_case_words + 4 * index) : 0;
  if (index < kConveyorCaseWords) {
    const u32 c = switch_cases::case_of(switch_cases::case_switch::conveyor_case_table, word);
    if (c != switch_cases::kNoCase) return static_cast<conveyor_action>(c);
  }
  // The top bit marks a bad index, to keep it apart from a bad case word in the one list of
  // reported keys.
  const u32 key = index < kConveyorCaseWords ? word : 0x80000000u | index;
  for (u32 k : g_unknown_conveyor_words)
    if (k == key) return conveyor_action::none;
  g_unknown_conveyor_words.push_back(key);
  if (index < kConveyorCaseWords)
    movement_line("conveyor attribute %u: case word 0x%08X is not a known action; it moves nothing",
                  attribute, word);
  else
    movement_line("conveyor attribute %u: case %u lies past the case table; it moves nothing", attribute,
                  index);
  return conveyor_action::none;
}

}  // namespace

// --- map queries

u32 tile_flags_of_attribute(u32 attribute) {
  return attribute < kTileAttributes ? rd32(tile_attribute_entry_at(attribute)) : 0;
}

u32 map_point_attr_solid(i32 x, i32 y) { return (cell_flags(map_cell(level_record, x, y)) & kSolid) != 0; }

// A solid cell with shape 0 is solid throughout. Otherwise the shape's height at x sets the line
// from which it is solid, and a height of 0 leaves that column open. With y at pixel 69, the
// 32-pixel row starts at 64; a height of 8 puts the line at 64 + 8 - 1 = 71, so the point is not
// solid.
u32 map_point_solid(i32 x, i32 y) {
  const u32 cell = map_cell(level_record, x, y);
  if ((cell_flags(cell) & kSolid) == 0) return 0;
  const u32 shape = rd16(cell + kCellShape);
  if (shape == 0) return 1;
  const i32 h = tile_shape_height(level_record, shape, x);
  if (h == 0) return 0;
  const u32 line =
      static_cast<u32>(wsub(wadd(static_cast<i32>(static_cast<u32>(y) & 0xFFE00000u), h), kPixel));
  return static_cast<u32>(y) >= line;
}

u32 level_tile_flags_at(i32 x, i32 y) {
  return tile_flags_of_attribute(map_cell_attribute(level_record, x, y));
}

u32 map_tile_flags_masked(u32 level, i32 x, i32 y) {
  return tile_flags_of_attribute(map_cell_attribute(level, x, y)) & 0xEF008000u;
}

// --- water

u32 player_in_water(u32 a) {
  actor* p = actor_at(a);
  if (water_cache_frame != frame_counter || water_cache_actor != a) {
    water_cache_frame = frame_counter;
    water_cache_actor = a;
    const u32 attribute = map_cell_attribute(level_record, p->x, wsub(p->y, px(8)));
    if (attribute >= 80 && attribute <= 83) p->flags2 |= kActor2InWater;
  }
  return (p->flags2 & kActor2WasInWater) != 0;
}

// 0 means dry, and callers must test for it before dividing. The attribute is read at the actor's
// own position, not 8 pixels above as in player_in_water.
u32 player_water_divisor(u32 a) {
  if (player_in_water(a) == 0) return 0;
  const actor* p = actor_at(a);
  return map_cell_attribute(level_record, p->x, p->y) == 82 ? 8 : 2;
}

// --- state entry

void player_enter_state(u32 a) {
  actor* p = actor_at(a);
  p->sprite_set = player_common_set;
  // This relies on the contact word numbers from kContactRight to kContactCeiling being
  // consecutive.
  for (u32 w = kContactRight; w <= kContactCeiling; ++w) set_contact_word(p, w, 0);
  if (static_cast<i32>(debug_level.get()) > 2)
    app_debug_stub(player_state_word(player_state_names, p->state));
}

// --- speed integration

void player_move_horizontal(u32 a) {
  actor* p = actor_at(a);
  p->vx = wadd(p->vx, p->ax);
  if (p->vx < 0) {
    if (p->ax == 0 && (state_flags(p) & kStateFriction) != 0) {
      p->vx = wadd(p->vx, kFriction);
      // Friction stops at 0 and cannot turn the player round: -0x1000 + 0x2000 would be 0x1000,
      // and becomes 0.
      if (p->vx > 0) p->vx = 0;
    }
    if (p->vx < wneg(p->vx_limit)) p->vx = wneg(p->vx_limit);
  } else if (p->vx > 0) {
    if (p->ax == 0 && (state_flags(p) & kStateFriction) != 0) {
      p->vx = wsub(p->vx, kFriction);
      if (p->vx < 0) p->vx = 0;
    }
    if (p->vx > p->vx_limit) p->vx = p->vx_limit;
  }
  tile_conveyor_step(a);
  player_pull_x(a);
  const i32 d = static_cast<i32>(player_water_divisor(a));
  p->x = wadd(p->x, d != 0 ? p->vx / d : p->vx);
}

void player_move_vertical(u32 a) {
  actor* p = actor_at(a);
  p->vy = wadd(p->vy, p->ay);
  if (p->vy > p->vy_limit) p->vy = p->vy_limit;
  if (p->vy < wneg(p->vy_limit)) p->vy = wneg(p->vy_limit);
  player_pull_y(a);
  const i32 d = static_cast<i32>(player_water_divisor(a));
  // In water the player rises at one and a half times the share used for falling. With a divisor
  // of 2, 0x18000 / 2 = 0xC000 gives three quarters of vy going up, against half going down.
  if (d == 0)
    p->y = wadd(p->y, p->vy);
  else if (p->vy <= 0)
    p->y = wadd(p->y, wmul(p->vy >> 8, (0x18000 / d) >> 8));
  else
    p->y = wadd(p->y, p->vy / d);
}

// The force grows as the distance shrinks: it is a constant divided by whole pixels, held to 48
// either way. With the forced attach on it draws the player to the anchor, otherwise it pushes
// away. At 10 pixels the attach moves x by 0x50000 / 10 = 0x8000, half a pixel.
void player_pull_x(u32 a) {
  if (player_contact_word == 0) return;
  actor* p = actor_at(a);
  const i32 dx = wsub(player_anchor_x, p->x);
  const i32 n = dx > 0x2FFFFF ? 48 : dx < -0x2FFFFF ? -48 : dx >> 16;
  // The force is divided by n, so a distance that shifts down to 0 has to leave here.
  if (n == 0) return;
  const bool on_speed = (state_flags(p) & kStatePullOnSpeed) != 0;
  if (player_forced_attach_enabled != 0) {
    const i32 v = 0x50000 / n;
    if (on_speed)
      p->vx = wadd(p->vx, v);
    else
      p->x = wadd(p->x, v);
  } else if (on_speed) {
    p->vx = wadd(p->vx, -0x20000 / n);
  } else {
    p->x = wadd(p->x, -0x50000 / n);
  }
}

void player_pull_y(u32 a) {
  if (player_contact_word == 0) return;
  actor* p = actor_at(a);
  // Sideways distance beyond 10 pixels is added to the vertical one, weakening the force. With 30
  // pixels across and 20 down, the sum is 20 + 20 = 40 and the step 0x280000 / 40 = 0x10000, one
  // pixel.
  i32 e = wsub(magnitude(wsub(player_anchor_x, p->x)), 0xA0000);
  if (e < 0) e = 0;
  i32 dy = wsub(player_anchor_y, p->y);
  i32 n;
  if (dy < 0) {
    dy = wsub(dy, e);
    n = dy >= -1 ? -1 : dy < -0x2FFFFF ? -48 : dy >> 16;
  } else {
    dy = wadd(dy, e);
    n = dy <= 1 ? 1 : dy > 0x2FFFFF ? 48 : dy >> 16;
    // n must not be 0, as it divides below. Only this side needs the test, because a negative dy
    // shifts down to -1 or less.
    if (n == 0) n = 1;
  }
  // About a sixteenth of vy, or 0 while falling slower than 4 pixels a frame. It is added to the
  // speed under the forced attach and taken off otherwise: a vy of 0x40000 gives 0x4000.
  const i32 d = p->vy >= 0x40000 || p->vy <= 0 ? (p->vy >> 4) & ~0xF : 0;
  const bool on_speed = (state_flags(p) & kStatePullOnSpeed) != 0;
  if (player_forced_attach_enabled != 0) {
    if (on_speed)
      p->vy = wadd(p->vy, wadd(d, 0x280000 / n));
    else
      p->y = wadd(p->y, 0x280000 / n);
  } else if (on_speed) {
    p->vy = wadd(p->vy, wsub(-0x280000 / n, d));
  } else {
    p->y = wadd(p->y, -0x280000 / n);
  }
}

// --- conveyors

u32 tile_conveyor_step(u32 a) {
  // A second call in the same frame returns the stored result, so the belt moves the actor just
  // once a frame.
  if (conveyor_cache_frame == frame_counter && conveyor_cache_actor == a) return conveyor_cache_result;
  conveyor_cache_frame = frame_counter;
  conveyor_cache_actor = a;
  actor* p = actor_at(a);
  const u32 attribute = map_cell_attribute(level_record, p->x, p->y);
  u32 result = 0;
  if (attribute >= kConveyorFirst && attribute <= kConveyorLast) {
    const conveyor_action action = conveyor_action_of(attribute);
    switch (action) {
      case conveyor_action::none:
        break;
      case conveyor_action::fast_left:
      case conveyor_action::fast_right: {
        if ((frame_counter & 0x3F) == 0) voice_queue_group(61);
        voice_play(61);
        p->x = wadd(p->x, action == conveyor_action::fast_left ? -px(3) : px(3));
        result = 1;
        break;
      }
      case conveyor_action::slow_left:
        voice_play(25);
        // The left belt moves the player before the effect spawns and the right belt after, so the
        // effect starts at the new x on one and the old x on the other.
        p->x = wsub(p->x, px(1));
        conveyor_spawn_effect(a);
        result = 1;
        break;
      case conveyor_action::slow_right:
        voice_play(25);
        conveyor_spawn_effect(a);
        p->x = wadd(p->x, px(1));
        result = 1;
        break;
    }
  }
  conveyor_cache_result = result;
  return result;
}

void conveyor_spawn_effect(u32 a) {
  if (effect_sprite_set == 0 || (random_bit() & 3) != 0) return;
  const actor* p = actor_at(a);
  const u32 effect = actor_spawn(kEffectType, p->x, wadd(p->y, px(4)), effect_sprite_set);
  if (effect == 0) return;
  actor_at(effect)->draw = ra::conveyor_effect_draw;
  if ((frame_counter & 0xF) == 0) voice_play(25);
  actor_place_after(effect, a);
}

// The frame advances on every fifth call, and the effect drifts 2 pixels a call with the belt. It
// is removed when its frames run out, when it leaves attributes 84 and 85, or when it finds no
// ground.
void conveyor_effect_draw(u32 effect) {
  actor* e = actor_at(effect);
  bool gone = false;
  e->local1 = wadd(e->local1, 1);
  if (e->local1 > 4) {
    e->local1 = 0;
    e->frame = wadd(e->frame, 1);
    if (actor_current_frame_or_null(effect) == 0) gone = true;
  }
  const u32 attribute = map_cell_attribute(level_record, e->x, e->y);
  if (attribute == 84)
    e->x = wsub(e->x, px(2));
  else if (attribute == 85)
    e->x = wadd(e->x, px(2));
  else
    gone = true;
  if (!gone && actor_land_on_ground(level_record, effect) != 0) {
    const i32 y = actor_at(effect)->y;
    // The lift of 8 or 9 pixels, changing every 4 frames, is for drawing only. y is put back so
    // that the lift does not build up.
    actor_at(effect)->y = wsub(y, (frame_counter & 4) != 0 ? px(9) : px(8));
    sprite_draw_actor_simple(effect);
    actor_at(effect)->y = y;
    return;
  }
  actor_remove(effect);
}
RECOMP_CDECL(ra::conveyor_effect_draw, conveyor_effect_draw);

// --- probe callbacks

u32 player_wall_callback_left(u32 a, u32) {
  actor* p = actor_at(a);
  // The speed is cleared only when it heads into the wall and no bump waits; the value it had is
  // kept in player_wall_hit_speed first.
  if (player_bump_value == 0 && p->vx < 0 && probe_hit != 0) {
    player_wall_hit_speed = p->vx;
    p->vx = 0;
  }
  return 1;
}
RECOMP_CDECL(ra::player_wall_callback_left, player_wall_callback_left);

u32 player_wall_callback_right(u32 a, u32) {
  actor* p = actor_at(a);
  if (player_bump_value == 0 && p->vx > 0 && probe_hit != 0) {
    player_wall_hit_speed = p->vx;
    p->vx = 0;
  }
  return 1;
}
RECOMP_CDECL(ra::player_wall_callback_right, player_wall_callback_right);

u32 player_land_callback(u32 a, u32) {
  actor* p = actor_at(a);
  if (p->vy > 0) player_landed = 1;
  // A waiting bump keeps vy, since player_bump_react may carry it into the next state.
  if (player_bump_value == 0) p->vy = 0;
  return 1;
}
RECOMP_CDECL(kPlayerLandCallbackEntry, player_land_callback);

u32 player_touch_callback(u32, u32) {
  player_probe_touched = 1;
  return 0;
}
RECOMP_CDECL(ra::player_touch_callback, player_touch_callback);

void player_collide_horizontal(u32 level, u32 a) {
  // A vx of 0 takes the right-hand callback, which then changes nothing.
  tile_probe_horizontal(level, a,
                        actor_at(a)->vx < 0 ? ra::player_wall_callback_left : ra::player_wall_callback_right);
}

// The bump is cleared before the state entry, so it is used once. A negative bump enters state 16,
// a positive one state 12. The result is 1 when the state was changed.
u32 player_bump_react(u32 a) {
  const i32 bump = static_cast<i32>(player_bump_value.get());
  if (bump < 0) {
    player_bump_value = 0;
    player_enter_state16(a);
    return 1;
  }
  if (bump > 0) {
    const i32 vy = actor_at(a)->vy;
    player_bump_value = 0;
    player_enter_state12(a);
    // vy and local2 are written after the entry, so that nothing done there can replace them.
    actor_at(a)->vy = vy;
    actor_at(a)->local2 = bump;  // launch_bump, read by state 12
    return 1;
  }
  return 0;
}
