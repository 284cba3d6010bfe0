/*
 * Throws the player off bounce tiles and tests for ground near an actor. The edge handlers pass
 * other actors to the plain blocking handlers; for the player they spawn a crumble, block, and
 * then set the speeds from a table row chosen by player_bounce_count. The ground test reports
 * through ground_ahead_hit, which the callback sets during a probe and which must be read before
 * the next probe clears it.
 */
#include "game/collision/bounce.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/collision/fixed.h"
#include "game/collision/tile_handlers.h"
#include "game/collision/tile_map.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace ra = routine_address;

namespace {

enum edge : u32 { kLeft, kRight, kTop, kBottom };

// The row of the n-th bounce in a row (the count stays at 3 once there).
bounce_row row_of(u32 table) {
  // Counts 0 to 3 pick their own row, and a larger one such as 7 picks row 3, so the read stays
  // inside the table.
  const u32 n = player_bounce_count < kBounceRows - 1 ? player_bounce_count.get() : kBounceRows - 1;
  return guest_read<bounce_row>(table + sizeof(bounce_row) * n);
}

void count_bounce() {
  const u32 n = player_bounce_count + 1;
  player_bounce_count = n >= kBounceRows ? kBounceRows - 1 : n;
}

// Finishes the crumble this edge started last. A crumble removes itself and its record may be
// reused, so only a live crumbling-tile actor is run; anything else is forgotten.
void finish_crumble(edge e) {
  // A slot whose crumble was run keeps its value; spawn_crumble overwrites it, or the next call
  // checks it again if the spawn fails.
  const u32 c = crumble_slots.get(e);
  if (c == 0) return;
  if (guest_span_ok(c, kActorBytes) && actor_at(c)->type == static_cast<i32>(kCrumbleType) &&
      (actor_at(c)->flags & kActorRemoved) == 0)
    tile_crumble_run(c);
  else
    crumble_slots.set(e, 0);
}

void spawn_crumble(edge e, i32 x, i32 y) {
  // The old crumble is run first because its address is lost once the slot takes the new one.
  finish_crumble(e);
  const u32 c = actor_spawn(kCrumbleType, x, y, 0);
  if (c == 0) return;
  crumble_slots.set(e, c);
  actor_at(c)->local3 = static_cast<i32>(e);  // the edge that was hit
}

bool is_player(u32 a) { return a != 0 && a == player_actor; }

}  // namespace

// The speeds are written after the blocking handler, so the bounce has the last word on vx and vy.
// The count rises after the row is read, which gives a count of 0 the first row.
u32 tile_bounce_left_edge(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_left_edge(a, cell);
  spawn_crumble(kLeft, actor_at(a)->probe_x, actor_at(a)->y);
  tile_block_left_edge_player(a, cell);
  const bounce_row r = row_of(bounce_table_horizontal);
  actor_at(a)->vx = r.x_speed, actor_at(a)->vy = r.y_speed;
  player_bump_value = static_cast<u32>(r.bump);
  count_bounce();
  return 0;
}

u32 tile_bounce_right_edge(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_right_edge(a, cell);
  spawn_crumble(kRight, actor_at(a)->probe_x, actor_at(a)->y);
  tile_block_right_edge_player(a, cell);
  const bounce_row r = row_of(bounce_table_horizontal);
  // The wall table holds speeds for the left edge, so the right edge uses the same row with x
  // reversed.
  actor_at(a)->vx = wneg(r.x_speed), actor_at(a)->vy = r.y_speed;
  player_bump_value = static_cast<u32>(r.bump);
  count_bounce();
  return 0;
}

u32 tile_bounce_top_edge(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_top_edge(a, cell);
  spawn_crumble(kTop, actor_at(a)->x, actor_at(a)->probe_y);
  tile_block_top_edge_player(a, cell);
  const bounce_row r = row_of(bounce_table_vertical);
  actor_at(a)->vx = r.x_speed, actor_at(a)->vy = r.y_speed;
  // Floor and ceiling share a table; here the bump changes sign, while at the bottom edge the
  // vertical speed does.
  player_bump_value = static_cast<u32>(wneg(r.bump));
  count_bounce();
  return 0;
}

u32 tile_bounce_bottom_edge(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_bottom_edge(a, cell);
  spawn_crumble(kBottom, actor_at(a)->x, actor_at(a)->probe_y);
  tile_block_bottom_edge_player(a, cell);
  const bounce_row r = row_of(bounce_table_vertical);
  // vx is left alone, so the player keeps the sideways speed that the blocking handler left.
  actor_at(a)->vy = wneg(r.y_speed);
  player_bump_value = static_cast<u32>(r.bump);
  count_bounce();
  return 0;
}

u32 tile_debug_cell(u32 a, u32) {
  // Turns the probe point into a cell of 32 by 32 px: a probe_x of 70 px gives column 2.
  app_debug_stub(actor_at(a)->probe_x / px(32), actor_at(a)->probe_y / px(32));
  return 0;
}

u32 ground_ahead_callback(u32, u32) {
  ground_ahead_hit = 1;
  return 0;
}

void tile_probe_solid_at(u32 a, i32 x, i32 y) {
  ground_ahead_hit = 0;
  const u32 attribute = map_cell_attribute(level_record, x, y);
  // Cells without the top flag bit end the test early, with the hit still 0.
  if ((tile_flags_of_attribute(attribute) & 0x80000000u) == 0) return;
  actor* r = actor_at(a);
  const i32 sx = r->x, sy = r->y, spx = r->prev_x, spy = r->prev_y;
  r->x = x, r->y = y;
  // The probe works on the actor's own fields, so the actor is moved for a moment, with a previous
  // position one frame of speed behind. All four fields must be put back afterwards, or the actor
  // would jump.
  r->prev_x = wsub(x, r->vx), r->prev_y = wsub(y, r->vy);
  ground_ahead_hit = 0;
  tile_probe_ahead(level_record, a, ra::ground_ahead_callback, 0);
  r = actor_at(a);
  r->x = sx, r->y = sy, r->prev_x = spx, r->prev_y = spy;
}

u32 tile_ground_ahead(u32 a) {
  if (actor_snap_to_ground(a) != 0) return 1;
  actor* r = actor_at(a);
  // The timer runs down only in calls where snapping to the ground failed. While it lasts, a point
  // at position minus speed times factor is tried first: with a factor of -8 and a vx of 2 px,
  // that is 16 px ahead. The actor's own position is the last try.
  if (r->local2 > 0) {  // ground_ahead_timer
    r->local2 -= 1;
    const i32 k = ground_ahead_factor;
    tile_probe_solid_at(a, wsub(r->x, wmul(r->vx, k)), wsub(r->y, wmul(r->vy, k)));
    if (ground_ahead_hit != 0) return 1;
  }
  tile_probe_solid_at(a, actor_at(a)->x, actor_at(a)->y);
  return ground_ahead_hit != 0 ? 1 : 0;
}

RECOMP_CDECL(ra::tile_bounce_left_edge, tile_bounce_left_edge);
RECOMP_CDECL(ra::tile_bounce_right_edge, tile_bounce_right_edge);
RECOMP_CDECL(ra::tile_bounce_top_edge, tile_bounce_top_edge);
RECOMP_CDECL(ra::tile_bounce_bottom_edge, tile_bounce_bottom_edge);
RECOMP_CDECL(ra::tile_debug_cell, tile_debug_cell);
RECOMP_CDECL(ra::ground_ahead_callback, ground_ahead_callback);
