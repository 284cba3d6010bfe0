// The player's states over damaged cells: the states' tables, pad and requests as for the
// player's target, but the movement routines are the real ones, on a map of 2 x 2 blocks whose
// cell records carry any attribute word (inside the attribute table, just past it, or far
// past it), any shape and any block word, with the attribute entries' flags and handlers from
// the input. Every read stays inside guest memory and the tables' extent.
// Rate: an input runs the real player and movement routines for up to 64 frames and covers
//   some 2,500 edges of them; libFuzzer's entropic schedule books every one, two thirds of an
//   input's time.
#include "fuzz/fuzz_world.h"
#include "fuzz/player_world.h"
#include "game/collision/tile_map.h"
#include "game/routine_addresses.h"

namespace {

using namespace player_fuzz;

constexpr u32 kMap = 0x22000000, kMapBytes = 0x40000;
constexpr u32 kShapes = 4, kRecords = 32, kInputAttributes = 16;

// An attribute word: valid numbers, the first ones past the table, and words far past it.
u32 attribute(u32 b) { return b < 200 ? b % (kTileAttributes + 4) : 0xFF00u | b; }

u32 handler(u8 pick) {
  namespace ra = routine_address;
  static const u32 all[] = {
      ra::tile_block_left_edge,       ra::tile_block_right_edge,         ra::tile_block_top_edge,
      ra::tile_block_bottom_edge,     ra::tile_block_left_edge_player,   ra::tile_block_right_edge_player,
      ra::tile_block_top_edge_player, ra::tile_block_bottom_edge_player, ra::tile_bounce_left_edge,
      ra::tile_bounce_right_edge,     ra::tile_bounce_top_edge,          ra::tile_bounce_bottom_edge,
      ra::tile_pass_through(1)};
  return pick < sizeof all / sizeof all[0] ? all[pick] : 0;
}

}  // namespace

// The sound and voice layers stay quiet; the player's scripts do not run.
extern "C" {
u32 __wrap__Z10voice_playj(u32) { return 0; }
void __wrap__Z17voice_queue_groupj(u32) {}
void __wrap__Z17voice_clear_groupv() {}
void __wrap__Z17sfx_play_at_actorjjij(u32, u32, i32, u32) {}
void __wrap__Z17actor_script_stepj(u32) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kDataBytes) return 0;
  begin(data, size);
  hle_vm_reserve(kMap, kMapBytes);

  // The map first, from the start of the input.
  fuzz_reader cells{data, size};
  fuzz_arena arena{kMap};
  const fuzz_tile_map map = fuzz_tile_map_build(arena, cells, kRecords, kShapes, attribute);
  // The first entries from the input, the rest empty (no flags, no handlers).
  for (u32 n = 0; n < kInputAttributes; ++n) {
    const u32 flags = cells.word();
    u32 handlers[4];
    for (u32& h : handlers) h = handler(cells.byte());
    guest_write(tile_attribute_entry_at(n),
                tile_attribute_entry{flags, 0, 0, handlers[0], handlers[1], handlers[2], handlers[3], 0});
  }
  for (const u32 d : {default_cell_left, default_cell_right, default_cell_above, default_cell_below})
    guest_write(d, guest_read<tile_cell_record>(map.records + 16 * (cells.byte() % kRecords)));
  level_record = map.level;
  g_in.at = cells.at;
  level_id = g_in.byte() % kLevelCount;

  tables();
  run(size);
  return 0;
}
