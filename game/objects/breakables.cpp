/*
 * Rewrites the tile map in place: map_cell_replace swaps a cell's word for the replacement named
 * in its record, and the rest builds on that. Shattering replaces a whole block at once and throws
 * debris, whose sprites must already have been registered, since a kind without a set leaves the
 * block standing. Crumbling is spread over time by an actor that keeps its tick count, phase, flag
 * and direction in its local words, and tile_crumble_run can play its remaining phases within one
 * call. Positions are 16.16 fixed point and cells are 32 pixels.
 */
#include "game/objects/breakables.h"

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/collision/tile_map.h"
#include "game/flow/level.h"
#include "game/objects/diag.h"
#include "game/objects/effects.h"
#include "game/objects/pending.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// Keeps tile_crumble_run from being entered again while its loop is stepping a tile. It lives
// outside guest memory, so it needs its own reset hook.
bool g_crumble_running = false;
void crumble_reset() { g_crumble_running = false; }
TOV_ON_RESET(crumble_reset);

constexpr i32 kCell = px(32);
// Clears the low 21 bits, the fraction and the pixel within the cell: 53 pixels (0x350000) becomes
// 32 (0x200000).
constexpr u32 kCellCorner = 0xFFE00000;

// The cell record under the point through the probes' checked lookup; 0 when it is no tile.
const tile_cell_record* cell_record(i32 x, i32 y) {
  const level_data* lv = guest_rec<level_data>(level_record);
  const u32 cell = map_cell_checked(lv->map, lv->tile_pages, x, y);
  if (cell == 0 || !guest_span_ok(cell, sizeof(tile_cell_record))) return nullptr;
  return guest_rec<tile_cell_record>(cell);
}

// The attribute entry of number n; none past the table.
const tile_attribute_entry* attribute_entry(u32 n) {
  if (n >= kTileAttributes) return nullptr;
  return guest_rec<tile_attribute_entry>(tile_attribute_entry_at(n));
}

struct offset {
  i32 x, y;
};
offset offset_at(u32 a) { return {guest_read<i32>(a), guest_read<i32>(a + 4)}; }

}  // namespace

// Moves one cell one link along its chain. Points off the map, cells without a word and cells
// without a readable record are left as they are. The bounds test compares x and y directly with
// width and height, so those are in the same fixed-point units.
void map_cell_replace(i32 x, i32 y) {
  if (x < 0 || y < 0 || !level_map_ok(level_record)) return;
  const level_data* lv = guest_rec<level_data>(level_record);
  const level_map_header* m = guest_rec<level_map_header>(lv->map);
  if (x >= static_cast<i32>(m->width) || y >= static_cast<i32>(m->height)) return;
  const u32 word = tile_cell_at(lv->map, x, y);
  if (word == 0) return;
  // Cell 0 is the map's default record; a cell whose group is not in the table is no tile and
  // keeps its word (the lookup would answer the default record for it).
  const u16 cell = rd16(word);
  const u32 record = cell == 0 ? tile_attribute_at(lv->map, lv->tile_pages, x, y)
                               : tile_cell_record_of(lv->tile_pages, cell);
  if (record == 0 || !guest_span_ok(record, sizeof(tile_cell_record))) return;
  wr16(word, guest_rec<tile_cell_record>(record)->replacement);
}
RECOMP_CDECL(0x41B0E0, map_cell_replace);

// Returns 1 when the point hits a breakable block, even if missing data then leaves the block
// standing, and 0 when there is nothing to break there.
u32 tile_block_shatter(i32 x, i32 y) {
  const u32 level = level_record;
  const tile_cell_record* c = cell_record(x, y);
  if (c == nullptr) return 0;
  if (c->shape != 0) {
    const i32 h = tile_shape_height(level, c->shape, x);
    // On a shaped tile a point above the surface misses. With a height of 16 pixels, rows 0 to 14
    // of the cell are rejected and row 15 onwards counts.
    if (h != 0 && (y & 0x1F0000) < wsub(h, 0x10000)) return 0;
  }
  const u32 n = c->attribute;
  const tile_attribute_entry* e = attribute_entry(n);
  if (e == nullptr || (e->flags & kTileBreakable) == 0) return 0;
  u32 row = 0;
  if (n >= 64 && n <= 75) {
    row = n - 64;
  } else if (n > 75) {
    // Attributes 120 to 131 use the same twelve origin rows as 64 to 75, so 122 and 66 both give
    // row 2, but they break only when hit in the lower 16 pixels of the cell.
    if ((y & 0x1F0000) < 0x100000) return 0;
    if (n < 120 || n > 131) return 0;
    row = n - 120;
  } else {
    return 0;
  }
  // The row's offset leads from the cell that was hit to the block's top left cell, so a hit on
  // any part yields the same nine cells.
  const offset o = offset_at(block_origin_offsets + 8 * row);
  const i32 x0 = wadd(static_cast<i32>(static_cast<u32>(x) & kCellCorner), o.x);
  const i32 y0 = wadd(static_cast<i32>(static_cast<u32>(y) & kCellCorner), o.y);
  // The centre cell alone tells the kind: attributes 72 to 75 choose debris sets 0 to 3. It must
  // be read before the loop below replaces it.
  const u32 k = map_cell_attribute(level, wadd(x0, kCell), wadd(y0, kCell));
  if (k < 72 || k > 75) {
    objects_debug("breakable block at column %d, row %d has no centre tile", x0 / kCell + 1, y0 / kCell + 1);
    return 1;
  }
  const u32 set = debris_sprite_sets.get(k - 72);
  if (set == 0) {
    objects_debug("no debris sprite set for breakable kind %u", k - 72);
    return 1;
  }
  sfx_play(kBreakSound, 128);
  for (u32 i = 0; i < 9; ++i) {
    const i32 cx = wadd(x0, wmul(static_cast<i32>(i % 3), kCell));
    const i32 cy = wadd(y0, wmul(static_cast<i32>(i / 3), kCell));
    // The cell changes before its debris is spawned, so a failed spawn costs only the flying piece
    // and the block still goes completely. Piece 5 is column 2, row 1, that is 64 pixels right and
    // 32 down.
    map_cell_replace(cx, cy);
    const u32 d = actor_spawn(kEffectType, wadd(cx, px(16)), wadd(cy, px(16)), set);
    if (d == 0) continue;
    actor* r = actor_at(d);
    r->flags |= kActorMoveX | kActorMoveY;
    r->vx_limit = kEffectNoLimit, r->vy_limit = kEffectNoLimit;
    r->vx = debris_x_speeds.get(i), r->ax = 0;
    r->vy = debris_y_speeds.get(i), r->ay = debris_gravity;
    r->local0 = debris_frames_per_step;
    r->state = kEffectAnimateOnce;
    actor_move_to_list(d, 4);
  }
  return 1;
}
RECOMP_CDECL(0x41B140, tile_block_shatter);

// Clears the four registry variables as one run of 1 + 4 + 3 + 1 = 9 words, which works only while
// their addresses stay adjacent.
void sprite_set_registry_reset() { guest_fill(effect_sprite_set.addr, 0, 4 * kSpriteSetRegistryWords); }
RECOMP_CDECL(0x41B3B0, sprite_set_registry_reset);

// local0 holds the class and local1 the index within it. For debris the first registration of an
// index wins, while in the other classes a later one overwrites. The actor is removed in every
// case, accepted or not.
void sprite_set_registry_add(u32 a) {
  const actor* r = actor_at(a);
  const i32 index = r->local1;
  switch (r->local0) {
    case 1:
      if (index < 0 || index > 3)
        objects_debug("sprite set registration: debris index %d is none of 0-3", index);
      else if (debris_sprite_sets.get(static_cast<u32>(index)) != 0)
        objects_debug("sprite set registration: debris index %d is taken", index);
      else
        debris_sprite_sets.set(static_cast<u32>(index), r->sprite_set);
      break;
    case 2:
      splash_sprite_set = r->sprite_set;
      break;
    case 3:
      effect_sprite_set = r->sprite_set;
      break;
    case 4:
      if (index >= 0 && index <= 2) shared_sprite_sets.set(static_cast<u32>(index), r->sprite_set);
      break;
    default:
      break;
  }
  actor_remove(a);
}
RECOMP_CDECL(0x41B3E0, sprite_set_registry_add);

void tile_crumble_snap(u32 a, u32 code) {
  if (code != 0) return;
  actor* r = actor_at(a);
  r->x = static_cast<i32>(static_cast<u32>(r->x) & kCellCorner);
  r->y = static_cast<i32>(static_cast<u32>(r->y) & kCellCorner);
}
RECOMP_CDECL(0x41B4D0, tile_crumble_snap);

// A count of zero or less leaves the cell alone.
void tile_cell_advance(i32 x, i32 y, i32 count) {
  for (i32 i = 0; i < count; ++i) map_cell_replace(x, y);
}
RECOMP_CDECL(0x41B6D0, tile_cell_advance);

// Advances one or two groups of four cells, each cell by its own number of links. Flag and mode
// pick the row of counts: flag 1 with mode 2 is row 5, 80 bytes into the table. The indices are
// checked first because they form guest addresses directly.
void tile_crumble_stage(i32 x, i32 y, u32 direction, u32 flag, u32 mode) {
  if (direction > 3)
    hle_fatal("tile_crumble_stage: crumble direction %d is none of 0-3", static_cast<i32>(direction));
  const u32 row = flag * 3 + mode;
  if (flag > 1 || mode > 2)
    hle_fatal("tile_crumble_stage: step counts row %u (flag %u, mode %u) is none of 0-5", row, flag, mode);
  const u32 offsets = crumble_cell_offsets + 32 * direction, counts = crumble_step_counts + 16 * row;
  // Direction 3 has a single group, and the table of second offsets has no entry for it. The
  // second group reuses the offsets and counts of the first from a shifted origin.
  for (u32 group = 0; group < (direction == 3 ? 1u : 2u); ++group) {
    if (group == 1) {
      const offset o = offset_at(crumble_second_offsets + 8 * direction);
      x = wadd(x, o.x), y = wadd(y, o.y);
    }
    for (u32 j = 0; j < 4; ++j) {
      const offset o = offset_at(offsets + 8 * j);
      tile_cell_advance(wadd(x, o.x), wadd(y, o.y), guest_read<i32>(counts + 4 * j));
    }
  }
}
RECOMP_CDECL(0x41B600, tile_crumble_stage);

// Mode 0 runs on the first call, mode 1 as phases 2 to 5 begin, and mode 2 at phase 6, which ends
// the actor. Phases are crumble_phase_period calls apart, and the first call already counts as
// one.
void tile_crumble_step(u32 a) {
  actor* r = actor_at(a);
  const u32 direction = static_cast<u32>(r->local3);
  if (r->local1 == 0) {
    r->local1 = 1;
    // The attribute is read before the first stage changes the map, and the result is kept in
    // local2 because later phases could find a different tile here.
    const tile_attribute_entry* e = attribute_entry(map_cell_attribute(level_record, r->x, r->y));
    r->local2 = e != nullptr ? static_cast<i32>(e->word1) : 0;
    tile_crumble_stage(r->x, r->y, direction, r->local2 != 0, 0);
  }
  r->local0 = wadd(r->local0, 1);
  if (r->local0 < crumble_phase_period) return;
  r->local0 = 0;
  r->local1 = wadd(r->local1, 1);
  if (r->local1 == kCrumbleLastPhase) {
    tile_crumble_stage(r->x, r->y, direction, r->local2 != 0, 2);
    crumble_slots.set(direction, 0);
    actor_remove(a);
  } else {
    tile_crumble_stage(r->x, r->y, direction, r->local2 != 0, 1);
  }
}
RECOMP_CDECL(0x41B500, tile_crumble_step);

void tile_crumble_run(u32 a) {
  if (g_crumble_running) return;
  // A slot's actor may have gone and its record been reused.
  if (actor_at(a)->type != static_cast<i32>(kCrumbleType)) return;
  g_crumble_running = true;
  while ((actor_at(a)->flags & kActorRemoved) == 0) {
    const i32 phase = actor_at(a)->local1;
    // From phase 6 upwards the increments would never meet the end value again and the loop would
    // not finish, so such a record is abandoned.
    if (phase < 0 || phase >= kCrumbleLastPhase) {
      objects_line("crumbling tile 0x%08X is at phase %d, none of 0-5; stopped", a, phase);
      break;
    }
    tile_crumble_step(a);
  }
  g_crumble_running = false;
}
RECOMP_CDECL(0x41B700, tile_crumble_run);
