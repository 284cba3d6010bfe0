// Crawling on clingable walls and ceilings of the map (state 61) and on the box of a solid
// actor (state 80): the hand-overs to the corner states, the step along the surface and the
// crawl and rest animations; the mount from a wall onto a solid actor and the carrier helpers.
#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/player/wall.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr u32 kWall = 0xC0000000, kWallMarked = 0xC0008000, kSolid = 0x80000000;
constexpr u32 kKind1 = 0xC1000000, kKind2 = 0xC2000000, kKind4 = 0xC4000000, kKind8 = 0xC8000000;
// Both masks work on positions with a 16-bit fraction and 32-pixel tiles. 0x00653000 & kTileAlign
// gives the tile origin 0x00600000; & kInTile gives 0x00050000, the whole pixels into the tile
// without the fraction.
constexpr u32 kTileAlign = 0xFFE00000, kInTile = 0x1F0000;
constexpr i32 kReach = px(24);
constexpr i32 kCrawlSound = 107;
constexpr i32 kAnimCrawl = 73, kAnimRest = 88;

u32 flags_at(i32 x, i32 y) { return map_tile_flags_masked(level_map(), x, y); }

// 0 stands both for no cell and for a cell without a shape, so callers need a single test.
u32 shape_at(i32 x, i32 y) {
  const u32 cell = map_cell(level_map(), x, y);
  return cell != 0 ? guest_read<u16>(cell + kCellShape) : 0;
}

// Height of the shape of the cell at (x, y) in x's column, 0 when none.
i32 shape_height_at(i32 x, i32 y) {
  const u32 shape = shape_at(x, y);
  return shape != 0 ? tile_shape_height(level_map(), shape, x & kInTile) : 0;
}

i32 step_size() { return pad(kRunHeld) ? px(7) : px(5); }

// With both members false the animation is left as it is. Hand-overs rely on that: the new state
// has already set its own anim and frame when crawl_animate runs.
struct crawl_result {
  bool rest = false, stepped = false;
};

// Hand-overs skip this, so the next state starts from the position before the step, not from the
// probed one.
void commit(u32 a, i32 x, i32 y, crawl_result& r) {
  actor* p = actor_at(a);
  p->x = x;
  p->y = y;
  r.stepped = true;
}

// The crawl (73, a frame per update after the first, sound past frame 7) or the rest (88, a
// frame per four updates); after a hand-over or a blocked step nothing plays. The frame is not
// wrapped: the frame lookup puts it back at the end of the animation.
void crawl_animate(u32 a, const crawl_result& r) {
  actor* p = actor_at(a);
  if (r.rest) {
    if (p->anim != kAnimRest) {
      p->anim = kAnimRest;
      p->frame = 0;
      p->local0 = 0;
    }
    // The test is "greater than", so from 0 the first new frame comes on the fifth update
    // (0x14000, leaving 0x4000) and later ones after four more.
    p->local0 += 0x4000;
    if (p->local0 > 0x10000) {
      p->local0 -= 0x10000;
      p->frame += 1;
    }
  } else if (r.stepped) {
    // Entry to states 61 and 80 sets this animation beforehand, so their starting frame 4 survives
    // the first step instead of being reset to 0.
    if (p->anim != kAnimCrawl) {
      p->anim = kAnimCrawl;
      p->frame = 0;
      p->local0 = 0;
    }
    // From 0 the first update reaches 0x10000 and holds the frame; the second reaches 0x20000 and
    // leaves 0x10000, so from then on each update advances one.
    p->local0 += 0x10000;
    if (p->local0 > 0x10000) {
      p->local0 -= 0x10000;
      p->frame += 1;
      if (p->frame > 7) player_pending_sound = kCrawlSound;
    }
  }
}

// --- the wall crawl's rows
enum class row_kind : u8 { straight, down, diagonal, stand, crouch };
// One row per pose, indexed by orientation_index. The kind decides which of the later fields are
// read; those a kind does not use are 0.
struct crawl_row {
  row_kind kind;
  u8 fwd[2], back[2];  // held pad bytes; 0xFF none
  i8 dx, dy;           // step direction and the probe's direction
  u8 side;             // solid contact side of the straight rows, 0 none
  // Passed to player_mount_solid as its axis flags: which coordinate is set from the solid actor's
  // box.
  u8 mount_x, mount_y;
  i8 p2x, p2y;      // second probe, 1 px away from the surface
  u32 commit_kind;  // diagonals: the kind that lets them move
  u32 to62, to64;   // straight rows: the kinds that turn the corner
};
// An empty slot cannot be 0, because 0 is a real pad byte: row 14 crawls forward on it.
constexpr u8 kNone = 0xFF;
// clang-format off
constexpr crawl_row kCrawlRows[16] = {
  {row_kind::straight, {2, kNone}, {3, kNone}, 0, -1, 3, 0, 1, 1, 0, 0, kKind2, kKind8},
  {row_kind::diagonal, {2, 1}, {3, 0}, 1, -1, 0, 0, 0, 0, 0, kKind2, 0, 0},
  {row_kind::straight, {1, kNone}, {0, kNone}, 1, 0, 1, 1, 0, 0, 1, 0, kKind1, kKind2},
  {row_kind::diagonal, {3, 1}, {2, 0}, 1, 1, 0, 0, 0, 0, 0, kKind1, 0, 0},
  {row_kind::down, {3, kNone}, {2, kNone}, 0, 1, 0, 0, 0, -1, 0, 0, kKind4, kKind1},
  {row_kind::diagonal, {3, 0}, {2, 1}, -1, 1, 0, 0, 0, 0, 0, kKind4, 0, 0},
  {row_kind::stand, {kNone, kNone}, {kNone, kNone}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  {row_kind::diagonal, {2, 0}, {3, 1}, -1, -1, 0, 0, 0, 0, 0, kKind8, 0, 0},
  {row_kind::straight, {2, kNone}, {3, kNone}, 0, -1, 3, 0, 1, -1, 0, 0, kKind1, kKind4},
  {row_kind::diagonal, {2, 1}, {3, 0}, 1, -1, 0, 0, 0, 0, 0, kKind4, 0, 0},
  {row_kind::crouch, {kNone, kNone}, {kNone, kNone}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  {row_kind::diagonal, {3, 1}, {2, 0}, 1, 1, 0, 0, 0, 0, 0, kKind8, 0, 0},
  {row_kind::down, {3, kNone}, {2, kNone}, 0, 1, 0, 0, 0, 1, 0, 0, kKind8, kKind2},
  {row_kind::diagonal, {3, 0}, {2, 1}, -1, 1, 0, 0, 0, 0, 0, kKind2, 0, 0},
  {row_kind::straight, {0, kNone}, {1, kNone}, -1, 0, 2, 1, 0, 0, 1, 0, kKind2, kKind1},
  {row_kind::diagonal, {2, 0}, {3, 1}, -1, -1, 0, 0, 0, 0, 0, kKind1, 0, 0},
};
// clang-format on

bool held(const u8 (&bytes)[2]) {
  // One held byte is enough, so a diagonal row moves on either of its two directions.
  for (u8 b : bytes)
    if (b != kNone && pad(b)) return true;
  return false;
}

// The head-down crawl about to meet a floor beside the wall; y is the stepped position.
bool crawl_reaches_floor(i32 x, i32 probe_y, i32 y) {
  i32 h = shape_height_at(x, probe_y);
  // h is measured down from the tile's top. With h at 17 px, a probe 16 px or more into the tile
  // has met the floor.
  if (h != 0 && (probe_y & static_cast<i32>(kInTile)) >= h - px(1)) return true;
  h = shape_height_at(x, y - px(8));
  if (h == 0) return false;
  // u is how far the point 24 px below y lies under the surface found 8 px above y. With y = 40 px
  // and h = 20 px the tile starts at 32, so u = 40 + 25 - 20 - 32 = 13 px and counts. A point
  // above the surface wraps to a huge value and fails; 16 px or deeper fails too.
  const u32 u = static_cast<u32>(y + px(25) - h) - ((static_cast<u32>(y - px(8))) & kTileAlign);
  return u >= 1 && u <= 0xFFFFF;
}

void crawl_step(u32 a, u32 o, crawl_result& r) {
  const crawl_row& row = kCrawlRows[o];
  // These two poses leave the crawl before the pad is read, whatever is held.
  if (row.kind == row_kind::stand) return player_enter_state0(a);
  if (row.kind == row_kind::crouch) return player_enter_state30(a);
  // Forward is tested first, so it wins when both directions are held.
  if (!held(row.fwd)) {
    if (held(row.back)) return player_enter_state71(a);
    r.rest = true;
    return;
  }
  if (row.side != 0 && side_contact_actor != 0 && side_contact_kind == row.side) {
    // player_mount_solid takes the actor from player_carrier, not from an argument, so this must
    // be set before the call.
    player_carrier = side_contact_actor;
    return player_mount_solid(a, row.mount_x, row.mount_y);
  }
  const actor* p = actor_at(a);
  const i32 s = step_size();
  const i32 x = p->x + row.dx * s, y = p->y + row.dy * s;
  // The probe lies ahead of the stepped position, not the current one. In row 0 without run, y
  // falls by 5 px and the probe is 29 px above the old y.
  const i32 p1x = x + row.dx * kReach, p1y = y + row.dy * kReach;
  const u32 f = flags_at(p1x, p1y);
  // On a diagonal, plain wall turns by state 62, empty space by state 64, and the row's own kind
  // lets the step through. Other flags block it: no move, and the frame holds.
  if (row.kind == row_kind::diagonal) {
    if (f == kWall) return player_enter_state62(a);
    if (f == 0) return player_enter_state64(a);
    if (f == row.commit_kind) commit(a, x, y, r);
    return;
  }
  const i32 p2x = p1x + row.p2x * px(1), p2y = p1y + row.p2y * px(1);
  if (f == kWall) {
    if (row.kind == row_kind::down) {
      if (crawl_reaches_floor(p2x, p1y, y)) return player_enter_state66_floor(a);
      return commit(a, x, y, r);
    }
    // Wall at the probe is just the crawled surface going on; wall 1 px out from it as well means
    // another surface stands across the path.
    if (flags_at(p2x, p2y) == kWall) return player_enter_state66(a, 1, 1);
    return commit(a, x, y, r);
  }
  if (f == 0) {
    const u32 f2 = flags_at(p2x, p2y);
    if (row.kind == row_kind::down) {
      // A head-down crawl that runs out of wall waits in place when something solid or shaped lies
      // below, and otherwise rounds the edge.
      if (f2 == kWall || f2 == kSolid || shape_at(x, p1y) != 0) return;
      return player_enter_state68(a);
    }
    if (f2 == kWall) return player_enter_state66(a, 1, 1);
    // Vertical rows (0 and 8) have come to the top and climb over it; horizontal rows (2 and 14)
    // go round the edge.
    return row.dy != 0 ? player_enter_state70(a) : player_enter_state68(a);
  }
  if (f == kWallMarked) return player_enter_state66(a, 1, 1);
  // f is neither 0 nor a plain or marked wall here. A kind that matches neither field falls out of
  // the function as a blocked step.
  if (f == row.to62) return player_enter_state62(a);
  if (f == row.to64) return player_enter_state64(a);
}

// --- state 80's case bodies
enum class carrier_body : u8 {
  // In the up and down names the side is not a direction of travel: it picks which end's height,
  // or which neighbouring column, is tested.
  up_left,
  up_right,
  right,
  left,
  down_right,
  down_left,
  stand,
  crouch,
  none,
  turn,
  rest,
  attack,
  let_go
};
struct carrier_case {
  u32 word;
  carrier_body body;
};
// Keyed by the code address that the switch table yields, so the pose-to-body mapping itself stays
// in the game data.
constexpr carrier_case kCarrierCases[] = {
    {0x4116B9, carrier_body::up_left},    {0x41146E, carrier_body::up_right},
    {0x4114F7, carrier_body::right},      {0x411872, carrier_body::left},
    {0x411576, carrier_body::down_right}, {0x411746, carrier_body::down_left},
    {0x4116AB, carrier_body::stand},      {0x411738, carrier_body::crouch},
    {0x4118F2, carrier_body::none},       {0x4118DF, carrier_body::turn},
    {0x4118EA, carrier_body::rest},       {0x4119DB, carrier_body::attack},
    {0x4119EC, carrier_body::let_go},
};

bool carrier_reaches_floor(i32 x, i32 y) {
  const i32 probe_y = y + kReach;
  i32 h = shape_height_at(x, probe_y);
  if (h != 0 && (probe_y & static_cast<i32>(kInTile)) >= h - px(1)) return true;
  h = shape_height_at(x, y - px(8));
  // Unlike the second test in crawl_reaches_floor, this one has no depth limit and accepts a probe
  // exactly on the surface, so the two are not interchangeable.
  return h != 0 && ((static_cast<u32>(y - px(8)) & kTileAlign) - px(1) + static_cast<u32>(h)) <=
                       static_cast<u32>(probe_y);
}

// The held pad bytes of a body: forward moves, else backward turns about, else rest.
bool carrier_moves(u32 a, u32 fwd, u32 back, crawl_result& r) {
  // False tells the caller to stop: either state 71 has been entered already, or rest has been
  // requested.
  if (pad(fwd)) return true;
  if (pad(back))
    player_enter_state71(a);
  else
    r.rest = true;
  return false;
}

void carrier_step(u32 a, carrier_body body, const placed_frame& box, i32 left, i32 right, crawl_result& r) {
  const actor* p = actor_at(a);
  const i32 s = step_size(), x = p->x, y = p->y;
  switch (body) {
    case carrier_body::up_left:
    case carrier_body::up_right: {
      if (!carrier_moves(a, kUp, kDown, r)) return;
      const i32 ny = y - s, py = ny - kReach;
      if (flags_at(x, py) == kWall) {
        // The carrier must be dropped first. State 66 ends in player_enter_state61, which would
        // send the player back to state 80 while player_carrier is set.
        player_carrier = 0;
        return player_enter_state66(a, 0, 1);
      }
      // The left end keeps its carrier at or below the probe; the right end lets go below it.
      if (body == carrier_body::up_left && left >= py) return player_enter_state70(a);
      // The comparison is strict, unlike the left end's: a probe level with the top still steps
      // here. With the carrier cleared, state 70 finishes with the ground step alone and does not
      // make the actor the player's support.
      if (body == carrier_body::up_right && py < right) {
        player_carrier = 0;
        return player_enter_state70(a);
      }
      return commit(a, x, ny, r);
    }
    case carrier_body::right:
    case carrier_body::left: {
      const bool to_right = body == carrier_body::right;
      if (!carrier_moves(a, to_right ? kRight : kLeft, to_right ? kLeft : kRight, r)) return;
      const i32 nx = to_right ? x + s : x - s, pxp = to_right ? nx + kReach : nx - kReach;
      if (flags_at(pxp, y) == kWall) {
        player_carrier = 0;
        return player_enter_state66(a, 1, 0);
      }
      const bool on = to_right ? box.box_x1 > pxp : box.box_x0 < pxp;
      // An edge exactly at the probe already counts as passed. The carrier is kept for state 68,
      // which places the player by the box instead of the tile while one is set.
      return on ? commit(a, nx, y, r) : player_enter_state68(a);
    }
    case carrier_body::down_right:
    case carrier_body::down_left: {
      if (!carrier_moves(a, kDown, kUp, r)) return;
      const i32 ny = y + s, column = body == carrier_body::down_right ? x + px(1) : x - px(1);
      // The floor is tested before the box's bottom edge, so where both are in reach the player
      // goes to the floor rather than round under the box.
      if (carrier_reaches_floor(column, ny)) return player_enter_state66_floor(a);
      return ny + kReach < box.box_y1 ? commit(a, x, ny, r) : player_enter_state68(a);
    }
    case carrier_body::stand:
      return player_enter_state0(a);
    case carrier_body::crouch:
      return player_enter_state30(a);
    case carrier_body::turn:
      return player_enter_state71(a);
    case carrier_body::rest:
      r.rest = true;
      return;
    // The result stays empty, so the tail plays nothing. The attack and let_go bodies are taken by
    // carrier_case_and_tail before it calls this function.
    case carrier_body::none:
    case carrier_body::attack:
    case carrier_body::let_go:
      return;
  }
}

void wall_inner_entry(u32 entry) { hle_fatal("player wall routine entered in its middle at 0x%08X", entry); }

// From a case body of state 80 to the end of its update: the two action bodies hand over and
// return; the others step and run the animation tail.
void carrier_case_and_tail(u32 a, carrier_body body, const placed_frame& box, i32 left, i32 right) {
  if (body == carrier_body::attack) return player_enter_state58(a);
  if (body == carrier_body::let_go) return player_enter_state77(a);
  crawl_result r;
  carrier_step(a, body, box, left, right, r);
  crawl_animate(a, r);
}

// The bodies and tails the switch reaches are entries of their own; none of them reads the
// carrier's box.
void carrier_entry(u32 a, carrier_body body) { carrier_case_and_tail(a, body, placed_frame{}, 0, 0); }
void player_update_state80_turn(u32 a) { carrier_entry(a, carrier_body::turn); }
void player_update_state80_rest(u32 a) { carrier_entry(a, carrier_body::rest); }
void player_update_state80_tail(u32 a) { carrier_entry(a, carrier_body::none); }
void player_update_state80_attack(u32 a) { carrier_entry(a, carrier_body::attack); }
void player_update_state80_let_go(u32 a) { carrier_entry(a, carrier_body::let_go); }

}  // namespace

// Two lookups: the byte at index i picks a word, and that word is the address. For state80_switch
// a case byte of 2 reads 0x411A08. The index is not checked against count, so callers must bound
// it first, as both do here.
u32 wall_switch_target(const wall_switch& sw, u32 i) {
  const u32 b = guest_read<u8>(sw.bytes + i);
  if (b >= sw.word_count)
    hle_fatal("%s: case byte %u of pose %u is past its %u cases", sw.name, b, i, sw.word_count);
  return rd32(sw.words + 4 * b);
}

void player_set_wall_pose(u32 a, u32 n) {
  actor* p = actor_at(a);
  // Bit 3 replaces the flip flag and leaves the others alone. Pose 13 (8 + 5) sets the flip and
  // gives angle 5 << 21 = 0xA00000.
  p->flags = (p->flags & ~kActorFlipX) | ((n & 8) != 0 ? kActorFlipX : 0);
  p->angle = static_cast<i32>((n & 7) << 21);
}

// --- state 61, the wall crawl
void player_enter_state61(u32 a) {
  player_enter_state(a);
  // The corner states return through here whether or not they were on an actor; this test is what
  // sends them to the matching crawl.
  if (player_carrier != 0) return player_enter_state80(a);
  actor* p = actor_at(a);
  p->state = 61;
  p->anim = kAnimCrawl;
  p->frame = 4;
  p->vy = 0;
  p->vx = 0;
  p->local0 = 0;
  player_bounce_count = 0;
  const u32 o = orientation_index(a);
  // The switch has 13 entries, so poses 13 to 15 keep their x.
  if (o <= 12) {
    switch (const u32 target = wall_switch_target(state61_snap_switch, o)) {
      case 0x4111E4:
        // Snaps to the tile's left edge and drops the fraction: 0x00653000 becomes 0x00600000.
        p->x = static_cast<i32>(static_cast<u32>(p->x) & kTileAlign);
        break;
      case 0x4111DA:
        // Snaps to the tile's last pixel column but keeps the fraction: 0x00653000 becomes
        // 0x007F3000.
        p->x = static_cast<i32>(static_cast<u32>(p->x) | kInTile);
        break;
      case 0x4111EF:
        break;
      default:
        recomp_icall(target, {a});
        p = actor_at(a);
    }
  }
  player_pending_sound = kCrawlSound;
  // The first crawl update runs within the entry and may hand over at once, so the player need not
  // be in state 61 when this returns.
  player_wall_move_update(a);
}
RECOMP_CDECL(0x411160, player_enter_state61);

void player_wall_move_update(u32 a) {
  player_mark_surface(a);
  const u32 o = orientation_index(a);
  if (pad(kJumpPressed) || player_cling_disabled != 0) return player_enter_state77(a);
  // Poses 6 and 10 skip the surface test because crawl_step takes them straight to states 0 and
  // 30; a failed test would send them to state 77 instead.
  if (o != 6 && o != 10 && player_stick_to_surface(a) == 0) return player_enter_state77(a);
  if (pad(kWhipPressed)) return player_enter_state58(a);
  if (pad(kTonguePressed)) return player_enter_state72(a);
  crawl_result r;
  crawl_step(a, o, r);
  crawl_animate(a, r);
}
RECOMP_CDECL(0x427D30, player_wall_move_update);
// These addresses lie past the routine's start; a call to one of them stops the program with a
// message instead of running the crawl from its top.
RECOMP_ENTRY(0x428B13, wall_inner_entry);
RECOMP_ENTRY(0x428B16, wall_inner_entry);
RECOMP_ENTRY(0x428BFA, wall_inner_entry);
RECOMP_ENTRY(0x428C0B, wall_inner_entry);
RECOMP_ENTRY(0x428C14, wall_inner_entry);

// --- state 80, crawling on a solid actor
void player_enter_state80(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->vy = 0;
  p->vx = 0;
  p->local0 = 0;
  p->state = 80;
  p->anim = kAnimCrawl;
  p->frame = 4;
  player_pending_sound = kCrawlSound;
  player_update_state80(a);
}
RECOMP_CDECL(0x411A40, player_enter_state80);

void player_update_state80(u32 a) {
  player_ride_platform(a);
  // No pose is exempt from the surface test here, unlike in state 61.
  if (pad(kJumpPressed) || player_cling_disabled != 0 || player_stick_to_surface(a) == 0)
    return player_enter_state77(a);
  if (pad(kWhipPressed)) return player_enter_state58(a);
  if (pad(kTonguePressed)) return player_enter_state72(a);
  placed_frame box{};
  i32 left = 0, right = 0;
  // The carrier can be gone or without a frame by now. This has to come before the bodies, which
  // compare against the box and its end heights.
  if (carrier_edge_heights(player_carrier, &box, &left, &right) == 0) return player_tumble_start(a);
  const u32 o = orientation_index(a);
  // Pose 15 lies past the 15-entry switch. The empty result makes this call do nothing, so the
  // player simply holds still.
  if (o > 14) return crawl_animate(a, crawl_result{});
  const u32 target = wall_switch_target(state80_switch, o);
  for (const carrier_case& c : kCarrierCases)
    if (c.word == target) return carrier_case_and_tail(a, c.body, box, left, right);
  // An address missing from kCarrierCases runs as guest code, and no animation tail follows from
  // here.
  recomp_icall(target, {a});
}
RECOMP_CDECL(0x411380, player_update_state80);
RECOMP_CDECL(0x4118DF, player_update_state80_turn);
RECOMP_CDECL(0x4118EA, player_update_state80_rest);
RECOMP_CDECL(0x4118F2, player_update_state80_tail);
RECOMP_CDECL(0x4119DB, player_update_state80_attack);
RECOMP_CDECL(0x4119EC, player_update_state80_let_go);

void player_mount_solid(u32 a, u32 flag_x, u32 flag_y) {
  player_enter_state(a);
  placed_frame box{};
  // The caller must have set player_carrier. Without a usable frame the player stays where it is
  // and state 66 is not entered.
  if (player_carrier == 0 || placed_frame_build(player_carrier, &box) == 0) return;
  actor* p = actor_at(a);
  // Pose 14 crawls left, so it meets the box's right side and is put 24 px beyond it; other poses
  // go 24 px before the left side.
  if (flag_x != 0)
    p->x = orientation_index(a) == 14 ? wall_add(box.box_x1, kReach) : wall_add(box.box_x0, -kReach);
  if (flag_y != 0) p->y = wall_add(box.box_y1, kReach);
  // Mode 2 makes state 66 finish on the box's edge for that axis, and 0 leaves the axis alone. Row
  // 0 passes flags (0, 1), so the modes are (0, 2).
  player_enter_state66(a, flag_x != 0 ? 2 : 0, flag_y != 0 ? 2 : 0);
}
RECOMP_CDECL(0x4121B0, player_mount_solid);

u32 carrier_edge_heights(u32, placed_frame* frame, i32* left, i32* right) {
  if (player_carrier == 0 || placed_frame_build(player_carrier, frame) == 0) return 0;
  *left = *right = frame->box_y0;
  // Both heights already hold the flat box top, so each early return of 1 from here on is a usable
  // answer, not a failure.
  if (!guest_span_ok(frame->frame, 36) || (rd32(frame->frame) & kFrameHasProfile) == 0) return 1;
  // A profile: {?, base height, count n, n height bytes}; a count of 0 or less is none.
  const u32 profile = rd32(frame->frame + 32);
  if (!guest_span_ok(profile, 12)) return 1;
  const i32 base = static_cast<i32>(rd32(profile + 4)), n = static_cast<i32>(rd32(profile + 8));
  // The sign is tested before the cast, since a negative count would turn into a huge span.
  if (n <= 0 || !guest_span_ok(profile + 12, static_cast<u32>(n))) return 1;
  // The bytes start at offset 12, so with n = 4 the last is at 15, which is 11 + n.
  const u8 first = guest_read<u8>(profile + 12), last = guest_read<u8>(profile + 11 + static_cast<u32>(n));
  // A mirrored frame swaps its ends, so the first byte describes the right one.
  const u8 at_left = frame->flip_x != 0 ? last : first, at_right = frame->flip_x != 0 ? first : last;
  // A byte of 0 keeps the box top. Otherwise the height is one less than the byte: 5 puts the
  // surface 4 px below world_y + base.
  if (at_left != 0) *left = wall_add(wall_add(frame->world_y, base), px(at_left - 1));
  if (at_right != 0) *right = wall_add(wall_add(frame->world_y, base), px(at_right - 1));
  return 1;
}

void player_place_on_carrier(u32 a, i32 mode) {
  // -1 has every bit set and would pass both tests below, so it is taken out first; it prints and
  // leaves the player unmoved.
  if (mode == -1) return app_debug_printf(player_carrier_format);
  placed_frame box{};
  i32 left = 0, right = 0;
  if (carrier_edge_heights(player_carrier, &box, &left, &right) == 0) return;
  actor* p = actor_at(a);
  // The result stands in for a tile origin, to which state 68 adds its pose offsets. A right edge
  // at 100 px gives 69, the start of a 32 px tile whose last column is 100.
  p->x = (mode & 1) != 0 ? wall_add(box.box_x1, px(-31)) : box.box_x0;
  // Bit 0x10 selects the bottom edge; otherwise y is the top at the side that bit 0 chose, which
  // may differ between the ends on a profiled carrier.
  p->y = (mode & 0x10) != 0 ? wall_add(box.box_y1, px(-31)) : (mode & 1) != 0 ? right : left;
}
