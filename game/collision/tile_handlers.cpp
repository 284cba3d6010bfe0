/*
 * Decides whether a tile stops an actor at one probed point and, if so, moves the actor out of it.
 * The probe stores the point in probe_x and probe_y before calling a handler; point_of splits it
 * into tile origin and offset, and the shape test decides whether the tile is solid there. A
 * blocking handler shifts the actor, then records the wall, floor or ceiling line through hold,
 * which crushes an actor held from both sides. The kill and hurt handlers add their effect on the
 * player and mostly leave the blocking to the plain ones.
 */
#include "game/collision/tile_handlers.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/map.h"
#include "game/collision/camera.h"
#include "game/collision/contact_words.h"
#include "game/collision/fixed.h"
#include "game/collision/tile_map.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

// A tile is 32 px wide and high in 16.16 fixed point. Being a power of two, it lets masks split a
// coordinate, and negative ones too: -1 gives origin -0x200000 and offset 0x1FFFFF.
constexpr i32 kTile = 0x200000;
constexpr i32 kTileInside = 0x1FFFFF;  // the last unit inside a tile
constexpr i32 kTileOriginMask = static_cast<i32>(0xFFE00000u);

// The probed point of the actor within its tile.
struct tile_point {
  actor* r;
  u32 shape;
  i32 ox, oy, tx, ty;
};
// Reads the point last stored in the actor, so it must run before anything probes that actor
// again.
tile_point point_of(u32 a, u32 cell) {
  actor* r = actor_at(a);
  return {r,
          guest_rec<tile_cell_record>(cell)->shape,
          r->probe_x & kTileInside,
          r->probe_y & kTileInside,
          r->probe_x & kTileOriginMask,
          r->probe_y & kTileOriginMask};
}
bool full(const tile_point& p) { return (p.shape & kShapeFullMask) == 0; }
i32 column_height(const tile_point& p) { return tile_shape_height(level_record, p.shape, p.ox); }
// The wall and floor test: a full tile, or a shaped one whose surface the point has reached.
bool shaped_blocks(const tile_point& p, i32 h) { return h != 0 && p.oy >= wsub(h, kPixel); }

bool is_player(u32 a) { return a != 0 && a == player_actor; }

// Sets one contact word and crushes the actor when the opposite one is already set.
void hold(u32 a, actor* r, u32 side, i32 line, u32 opposite) {
  set_contact_word(r, side, line);
  if (contact_word(r, opposite) != 0) camera_crush_actor(a);
}

// Counts a player wall block for the probe's result words.
void count_wall(const tile_point& p, i32 h) {
  probe_blocked_points = probe_blocked_points + 1;
  // Keeps the first wall of a probe: tile_probe_horizontal resets the word to -1, and a value of 0
  // or more is not replaced. A shaped tile reports the line one pixel above its surface, the same
  // line shaped_blocks tests.
  if (probe_wall_y < 0) probe_wall_y = full(p) ? p.ty : wsub(wadd(p.ty, h), kPixel);
}

}  // namespace

u32 tile_block_left_edge(u32 a, u32 cell) {
  const tile_point p = point_of(a, cell);
  if (!full(p) && !shaped_blocks(p, column_height(p))) return 0;
  // Moves the actor right until the point is on the first unit of the next tile: an offset of 30
  // px gives a move of 2 px.
  p.r->x = wadd(p.r->x, wsub(kTile, p.ox));
  hold(a, p.r, kContactLeft, wadd(p.tx, kTile), kContactRight);
  return 1;
}

u32 tile_block_right_edge(u32 a, u32 cell) {
  const tile_point p = point_of(a, cell);
  if (!full(p) && !shaped_blocks(p, column_height(p))) return 0;
  // The extra unit puts the point on the last unit of the tile to the left, just outside this one;
  // an offset of 3 px moves the actor 3 px and one unit.
  p.r->x = wsub(p.r->x, wadd(p.ox, 1));
  hold(a, p.r, kContactRight, wsub(p.tx, 1), kContactLeft);
  return 1;
}

// Does no shape test: a shaped tile stops a head over its whole area, as a full one does.
u32 tile_block_top_edge(u32 a, u32 cell) {
  const tile_point p = point_of(a, cell);
  p.r->y = wadd(p.r->y, wsub(kTile, p.oy));
  hold(a, p.r, kContactCeiling, wadd(p.ty, kTile), kContactFloor);
  return 1;
}

namespace {
// Shared floor case. full_floor_offset affects the contact line of a full tile, not where the
// actor is put.
u32 block_bottom(u32 a, u32 cell, i32 full_floor_offset) {
  const tile_point p = point_of(a, cell);
  if (full(p)) {
    // Leaves the point one unit above the tile's top.
    p.r->y = wsub(p.r->y, wadd(p.oy, 1));
    hold(a, p.r, kContactFloor, wadd(p.ty, full_floor_offset), kContactCeiling);
    return 1;
  }
  const i32 h = column_height(p);
  if (!shaped_blocks(p, h)) return 0;
  // Puts the point exactly on the surface, which can also lower it: with h at 16 px, an offset of
  // 20 px moves the actor up 4 px and one of 15 px moves it down 1 px.
  p.r->y = wadd(p.r->y, wsub(h, p.oy));
  hold(a, p.r, kContactFloor, wadd(p.ty, h), kContactCeiling);
  return 1;
}
}  // namespace

u32 tile_block_bottom_edge(u32 a, u32 cell) { return block_bottom(a, cell, -1); }

u32 tile_block_left_edge_player(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_left_edge(a, cell);
  const tile_point p = point_of(a, cell);
  // A full tile needs no column lookup; count_wall ignores h for it.
  const i32 h = full(p) ? 0 : column_height(p);
  if (!full(p) && !shaped_blocks(p, h)) return 0;
  count_wall(p, h);
  // Unlike the plain handler this leaves the point on the last unit inside the tile, so a player
  // resting against the wall meets the same tile at the next probe and is moved by 0.
  p.r->x = wadd(p.r->x, wsub(kTileInside, p.ox));
  hold(a, p.r, kContactLeft, wadd(p.tx, kTileInside), kContactRight);
  return 1;
}

u32 tile_block_right_edge_player(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_right_edge(a, cell);
  const tile_point p = point_of(a, cell);
  const i32 h = full(p) ? 0 : column_height(p);
  if (!full(p) && !shaped_blocks(p, h)) return 0;
  count_wall(p, h);
  // The point stays on the tile's first unit, again inside it, where the plain handler goes one
  // unit further.
  p.r->x = wsub(p.r->x, p.ox);
  hold(a, p.r, kContactRight, p.tx, kContactLeft);
  return 1;
}

u32 tile_block_top_edge_player(u32 a, u32 cell) {
  if (!is_player(a)) return tile_block_top_edge(a, cell);
  const tile_point p = point_of(a, cell);
  // The player's head likewise stays on the tile's last unit, keeping the ceiling in contact.
  p.r->y = wadd(p.r->y, wsub(kTileInside, p.oy));
  hold(a, p.r, kContactCeiling, wadd(p.ty, kTileInside), kContactFloor);
  return 1;
}

// The player's floor line is the tile's top itself, another actor's the unit above it.
u32 tile_block_bottom_edge_player(u32 a, u32 cell) { return block_bottom(a, cell, is_player(a) ? 0 : -1); }

// Ceiling handler that follows the tile's slope class: 4 and 8 block like a whole tile, 1 and 2
// along a diagonal, and any other class lets the actor through.
u32 tile_block_top_edge_sloped(u32 a, u32 cell) {
  const u32 n = guest_rec<tile_cell_record>(cell)->attribute;
  if (n >= kTileAttributes) return 0;
  const u32 cls =
      (guest_rec<tile_attribute_entry>(tile_attribute_entry_at(n))->flags >> kTileClassShift) & 15;
  if (cls == 4 || cls == 8) return tile_block_top_edge(a, cell);
  const tile_point p = point_of(a, cell);
  i32 line;
  if (cls == 2)
    line = wsub(px(31), p.ox);  // below the line from bottom-left to top-right
  else if (cls == 1)
    line = p.ox;  // below the line from top-left to bottom-right
  else
    return 0;
  // The solid part lies above the line. For class 2 at an x offset of 10 px the line is at 21 px:
  // a point at 25 px is free, one at 15 px is pushed down 6 px.
  if (p.oy > line) return 0;
  p.r->y = wadd(p.r->y, wsub(line, p.oy));
  hold(a, p.r, kContactCeiling, wadd(p.ty, line), kContactFloor);
  return 1;
}

// Returns 0, so the tile itself does not stop the player it crushes.
u32 tile_kill_player(u32 a, u32) {
  if (is_player(a)) camera_crush_actor(a);
  return 0;
}
u32 tile_kill_block_left_edge(u32 a, u32 cell) {
  // The comma runs the kill first and returns the blocking result alone. The player is therefore
  // crushed even where a shaped tile's column would let the point through.
  return tile_kill_player(a, cell), tile_block_left_edge(a, cell);
}
u32 tile_kill_block_right_edge(u32 a, u32 cell) {
  return tile_kill_player(a, cell), tile_block_right_edge(a, cell);
}
u32 tile_kill_block_top_edge(u32 a, u32 cell) {
  return tile_kill_player(a, cell), tile_block_top_edge(a, cell);
}
u32 tile_kill_block_bottom_edge(u32 a, u32 cell) {
  return tile_kill_player(a, cell), tile_block_bottom_edge(a, cell);
}
u32 tile_kill_pass(u32 a, u32 cell) { return tile_kill_player(a, cell); }
u32 tile_kill_lower_half(u32 a, u32 cell) {
  // The mask keeps the whole pixel row within the tile, 0 to 31; rows 0 to 15 pass. From row 16
  // down the result is 1 for any actor, though none is moved and the player alone is crushed.
  if ((actor_at(a)->probe_y & 0x1F0000) <= 0xFFFFF) return 0;
  tile_kill_player(a, cell);
  return 1;
}

u32 tile_hurt_player(u32 a, u32) {
  if (is_player(a)) player_hurt();
  return 0;
}
u32 tile_hurt_block_left_edge(u32 a, u32 cell) {
  // As with the kill handlers, the hurt comes before the shape test and does not depend on it.
  return tile_hurt_player(a, cell), tile_block_left_edge(a, cell);
}
u32 tile_hurt_block_right_edge(u32 a, u32 cell) {
  return tile_hurt_player(a, cell), tile_block_right_edge(a, cell);
}
u32 tile_hurt_block_top_edge(u32 a, u32 cell) {
  return tile_hurt_player(a, cell), tile_block_top_edge(a, cell);
}
u32 tile_hurt_block_bottom_edge(u32 a, u32 cell) {
  return tile_hurt_player(a, cell), tile_block_bottom_edge(a, cell);
}
u32 tile_hurt_pass(u32 a, u32 cell) { return tile_hurt_player(a, cell); }

// Neither pass handler looks at its arguments, so no actor is stopped.
u32 tile_pass_through(u32, u32) { return 0; }
u32 tile_pass_non_player(u32, u32) { return 0; }

namespace ra = routine_address;
RECOMP_CDECL(ra::tile_block_left_edge, tile_block_left_edge);
RECOMP_CDECL(ra::tile_block_right_edge, tile_block_right_edge);
RECOMP_CDECL(ra::tile_block_top_edge, tile_block_top_edge);
RECOMP_CDECL(ra::tile_block_bottom_edge, tile_block_bottom_edge);
RECOMP_CDECL(ra::tile_block_left_edge_player, tile_block_left_edge_player);
RECOMP_CDECL(ra::tile_block_right_edge_player, tile_block_right_edge_player);
RECOMP_CDECL(ra::tile_block_top_edge_player, tile_block_top_edge_player);
RECOMP_CDECL(ra::tile_block_bottom_edge_player, tile_block_bottom_edge_player);
RECOMP_CDECL(ra::tile_block_top_edge_sloped, tile_block_top_edge_sloped);
RECOMP_CDECL(ra::tile_kill_player, tile_kill_player);
RECOMP_CDECL(ra::tile_kill_block_left_edge, tile_kill_block_left_edge);
RECOMP_CDECL(ra::tile_kill_block_right_edge, tile_kill_block_right_edge);
RECOMP_CDECL(ra::tile_kill_block_top_edge, tile_kill_block_top_edge);
RECOMP_CDECL(ra::tile_kill_block_bottom_edge, tile_kill_block_bottom_edge);
RECOMP_CDECL(ra::tile_kill_pass, tile_kill_pass);
RECOMP_CDECL(ra::tile_kill_lower_half, tile_kill_lower_half);
RECOMP_CDECL(ra::tile_hurt_player, tile_hurt_player);
RECOMP_CDECL(ra::tile_hurt_block_left_edge, tile_hurt_block_left_edge);
RECOMP_CDECL(ra::tile_hurt_block_right_edge, tile_hurt_block_right_edge);
RECOMP_CDECL(ra::tile_hurt_block_top_edge, tile_hurt_block_top_edge);
RECOMP_CDECL(ra::tile_hurt_block_bottom_edge, tile_hurt_block_bottom_edge);
RECOMP_CDECL(ra::tile_hurt_pass, tile_hurt_pass);
RECOMP_CDECL(ra::tile_pass_non_player, tile_pass_non_player);
// Four routine addresses share the one empty handler, so a table entry naming any of them lets the
// actor pass.
RECOMP_CDECL(ra::tile_pass_through(1), tile_pass_through);
RECOMP_CDECL(ra::tile_pass_through(2), tile_pass_through);
RECOMP_CDECL(ra::tile_pass_through(3), tile_pass_through);
RECOMP_CDECL(ra::tile_pass_through(4), tile_pass_through);
