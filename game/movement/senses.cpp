// Around the movement core: voices, the camera's orientation code, the tile ahead, breaking
// blocks with the frame's hot spots, splashes and bubbles, and grabbing a climbable wall.
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/movement/diag.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/objects/objects.h"
#include "game/platform/pad.h"
#include "game/platform/switch_cases.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "game/render/sprites.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace ra = routine_address;

namespace {

inline constexpr u32 kClimbable = 0xC0000000u;
inline constexpr u32 kNoOrientation = 6;

bool button(u32 n) { return guest_read<u8>(button_bytes + n) != 0; }
i32 magnitude(i32 v) { return v < 0 ? wneg(v) : v; }

// A case word that matches no method is kept here so that it is logged once, not on every call; a
// reset empties the list.
std::vector<u32> g_unknown_mode_words;
void unknown_modes_reset() { g_unknown_mode_words.clear(); }
TOV_ON_RESET(unknown_modes_reset);

// Equality, not a bit test: a tile with just one of the two top bits set does not count as
// climbable.
bool is_climbable(i32 x, i32 y) { return map_tile_flags_masked(level_record, x, y) == kClimbable; }

struct bubble_params {
  i32 speed_step, target_speed, slow_step, band, range, base;
};
static_assert(sizeof(bubble_params) == 24);

u32 ceiling_grab(u32 a) {
  actor* p = actor_at(a);
  placed_frame f{};
  if (!button(2) || p->vy > 0 || placed_frame_build(a, &f) == 0) return 0;
  p = actor_at(a);
  // y grows downward, so this is 4 px above the box top as it will stand after this frame's
  // vertical move.
  const i32 t = wsub(wadd(f.box_y0, p->vy), px(4));
  if (!is_climbable(p->x, t)) return 0;
  p->angle = (p->flags & kActorFlipX) != 0 ? 0xC00000 : 0x400000;
  p->probe_y = t;
  const bool left = is_climbable(wsub(p->x, px(24)), t), right = is_climbable(wadd(p->x, px(24)), t);
  // At the end of a climbable run, x moves so that the 24 px reach stays inside the last tile.
  // With tile 96 to 127 climbable and its left neighbour not, x = 100 px becomes 100 - (108 & 31)
  // + 33 = 121, whose reach starts at 97. Mirrored, x = 120 becomes 120 - (112 & 31) - 1 = 103,
  // reaching 127. With both or neither side climbable x stays.
  if (right && !left)
    p->x = wadd(wsub(p->x, wadd(p->x, px(8)) & 0x1F0000), 0x210000);
  else if (left && !right)
    p->x = wsub(wsub(p->x, wsub(p->x, px(8)) & 0x1F0000), kPixel);
  player_enter_state55(a);
  return 1;
}

u32 wall_grab(u32 a) {
  const i32 s = player_wall_hit_speed;
  placed_frame f{};
  // The sign of the hit speed picks the side: positive needs button 1 and uses the box's right
  // edge, negative needs button 0 and the left edge, and zero refuses.
  if (!((s > 0 && button(1)) || (s < 0 && button(0))) || placed_frame_build(a, &f) == 0) return 0;
  actor* p = actor_at(a);
  const i32 e = s < 0 ? f.box_x0 : f.box_x1;
  const i32 high = wsub(p->y, px(56)), low = wsub(p->y, px(8));
  if (!is_climbable(e, high) || !is_climbable(e, low)) return 0;
  const i32 back = wadd(e, s < 0 ? px(2) : -px(2));
  const i32 d1 = player_probe_ground_at(level_record, a, back, low);
  // Both probes stand 2 px back from the wall. A result from -48 to 0 px at the low point, or from
  // 0 to 48 px at the high point, refuses the grab.
  if (d1 >= -px(48) && d1 <= 0) return 0;
  const i32 d2 = player_probe_ground_at(level_record, a, back, high);
  if (d2 >= 0 && d2 <= px(48)) return 0;
  p = actor_at(a);
  p->x = e, p->probe_x = e;
  player_enter_state55(a);
  return 1;
}

}  // namespace

u32 player_play_voice(u32 group) { return voice_enabled != 0 ? voice_play(group) : 0; }

u32 player_proximity_voice(u32 a, u32 group) {
  if (player_actor == 0) return 0;
  const actor* r = actor_at(a);
  const actor* p = actor_at(player_actor);
  const i32 dx = wsub(r->x, p->x), dy = wsub(r->y, p->y);
  if (magnitude(dx) >= px(60) || dy <= -px(40) || dy >= px(40)) return 0;
  const bool flipped = (r->flags & kActorFlipX) != 0;
  // dx is the actor's x minus the player's: an unflipped actor speaks only when it is to the
  // player's right, a flipped one only to the left, and equal x is silent.
  if (!((dx > 0 && !flipped) || (dx < 0 && flipped))) return 0;
  return voice_play(group);
}

u32 player_orientation() {
  if (player_actor == 0) return kNoOrientation;
  const actor* p = actor_at(player_actor);
  const u32 m = state_camera_mode(player_state_word(player_state_flags, p->state));
  if (m >= kOrientationModes) return kNoOrientation;
  const u32 word = rd32(orientation_mode_table + 4 * m);
  switch (switch_cases::case_of(switch_cases::case_switch::orientation_mode_table, word)) {
    case static_cast<u32>(orientation_method::facing):
      return (p->flags & kActorFlipX) != 0 ? 10 : 6;
    case static_cast<u32>(orientation_method::index16):
      return orientation_index(player_actor);
    case static_cast<u32>(orientation_method::quadrant):
      return rd32(camera_quadrant_table + 4 * ((static_cast<u32>(p->angle) >> 22) & 3));
    default:
      break;
  }
  for (const u32 w : g_unknown_mode_words)
    if (w == word) return kNoOrientation;
  g_unknown_mode_words.push_back(word);
  movement_line("camera mode %u: orientation case word 0x%08X is not a known method; it answers 6", m, word);
  return kNoOrientation;
}

u32 player_faces_tile87(u32 a) {
  const actor* r = actor_at(a);
  // Rows are 8 bytes, an x and a y offset. A flipped actor at angle 0x400000 has index 8 + 2 = 10
  // and reads offset 80.
  const u32 row = orientation_offset_table + 8 * orientation_index(a);
  const i32 x = wadd(r->x, guest_read<i32>(row)), y = wadd(r->y, guest_read<i32>(row + 4));
  return map_cell_attribute(level_record, x, y) == 87 ? 1 : 0;
}

u32 player_touch_map_items(u32 a) {
  static constexpr u32 spots[][2] = {{0, 0}, {3, 0}, {3, 1}};
  u32 broke = 0;
  // The offsets go to two locals on the guest stack, as the game keeps them.
  g_esp -= 8;
  const u32 out = g_esp;
  for (const auto& s : spots) {
    if (actor_frame_hot_spot(a, s[0], s[1], out, out + 4) == 0) continue;
    const actor* r = actor_at(a);
    broke |= tile_block_shatter(wadd(r->x, guest_read<i32>(out)), wadd(r->y, guest_read<i32>(out + 4)));
  }
  // Must give back the 8 bytes taken above; the loop skips a spot with continue, not return, so
  // this line is reached.
  g_esp += 8;
  return broke;
}

void player_water_transition(u32 a) {
  const u32 f = actor_at(a)->flags2;
  if (((f & kActor2InWater) != 0) != ((f & kActor2WasInWater) != 0)) player_spawn_splash(a);
}

void player_spawn_splash(u32 a) {
  if (splash_sprite_set == 0) return;
  const actor* r = actor_at(a);
  // Rounds y down to the top of its 32 px tile, then the loop climbs to the first tile without
  // water. For y = 100 px with water at 96 and none at 64, t ends at 64 and the splash is placed
  // at 100, 4 px below the water's top edge. Three water tiles in a row give no splash.
  i32 t = static_cast<i32>(static_cast<u32>(r->y) & 0xFFE00000u);
  bool found = false;
  for (u32 i = 0; i < 3; ++i) {
    if ((level_tile_flags_at(r->x, t) & kTileAttributeWaterBit) == 0) {
      found = true;
      break;
    }
    t = wsub(t, px(32));
  }
  if (!found) return;
  const u32 splash = actor_spawn(kEffectType, r->x, wadd(t, px(36)), splash_sprite_set);
  if (splash == 0) return;
  actor_at(splash)->local0 = 3;
  actor_at(splash)->state = 48;
  sfx_play_at_actor_fixed(splash, 254);
  actor_place_after(splash, a);
}

void bubble_draw(u32 b) {
  if (camera_cull_actor(b) != 0) return;
  const bubble_params k = guest_read<bubble_params>(bubble_tuning);
  actor* r = actor_at(b);
  // Moves in whole steps with no clamp, so vy can swing around the target: with target 10 and step
  // 4, 9 becomes 13 and then 9 again.
  if (r->vy < k.target_speed)
    r->vy = wadd(r->vy, k.speed_step);
  else if (r->vy > k.target_speed)
    r->vy = wsub(r->vy, k.speed_step);
  if (r->local0 != 0) {  // settled: wobble
    r->local1 = wsub(r->local1, 1);
    if (r->local1 <= 0) {
      r->local1 = wadd(static_cast<i32>(random_below(static_cast<u32>(k.range))), k.base);
      // -4 to 4 times a quarter pixel: a sideways speed from -1 to 1 px per draw.
      r->vx = wmul(static_cast<i32>(random_below(9)) - 4, 0x4000);
    }
  } else if (magnitude(r->vx) > k.band) {
    r->vx = r->vx > 0 ? wsub(r->vx, k.slow_step) : wadd(r->vx, k.slow_step);
  } else {
    r->local0 = 1;
  }
  r->x = wadd(r->x, r->vx), r->y = wadd(r->y, r->vy);
  if ((level_tile_flags_at(r->x, r->y) & kTileAttributeWaterBit) != 0)
    sprite_draw_actor_simple(b);
  else
    actor_remove(b);
}
RECOMP_CDECL(ra::bubble_draw, bubble_draw);

void bubble_removed(u32, u32) { player_create_word2 = player_create_word2 - 1; }
RECOMP_CDECL(ra::bubble_removed, bubble_removed);

u32 player_try_wall_grab(u32 a) {
  // The branches exclude each other: a wall grab that fails does not fall back to the ceiling.
  if (probe_points != probe_blocked_points || player_bump_value != 0) return ceiling_grab(a);
  return wall_grab(a);
}
