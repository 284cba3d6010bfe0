// The tile probes on a tile world and frame from the input: a map of 2 x 2 blocks with fuzzed
// cells, shapes and attribute entries whose edge handlers are the game's tile handlers (or
// none), an actor with a fuzzed box, position, motion, flips, angle and parent, the player
// word and the scroll lock. Every probe ends, inside guest memory.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/collision/tile_map.h"
#include "game/flow/sprite_set.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

// Base and size of the one guest range this target builds its world in. The arena starts at the
// same base, so the map, frame, anim tables and sprite set all have to fit in these 0x40000 bytes.
constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
// The attribute entries filled below cover ids 0 to 7. The map's id function folds values under
// 240 into them (13 gives 5) and sends the others past them (240 gives 366).
constexpr u32 kAttributes = 8, kShapes = 4, kRecords = 32;

using reader = fuzz_reader;

// The table has 15 entries, so picks 0 to 14 choose a handler and 15 to 255 give 0, an edge
// without one.
u32 handler(u8 pick) {
  namespace ra = routine_address;
  static const u32 all[] = {ra::tile_block_left_edge,
                            ra::tile_block_right_edge,
                            ra::tile_block_top_edge,
                            ra::tile_block_bottom_edge,
                            ra::tile_block_left_edge_player,
                            ra::tile_block_right_edge_player,
                            ra::tile_block_top_edge_player,
                            ra::tile_block_bottom_edge_player,
                            ra::tile_block_top_edge_sloped,
                            ra::tile_kill_block_left_edge,
                            ra::tile_kill_lower_half,
                            ra::tile_hurt_block_top_edge,
                            ra::tile_hurt_pass,
                            ra::tile_pass_non_player,
                            ra::tile_pass_through(2)};
  return pick < sizeof all / sizeof all[0] ? all[pick] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };

  // The map: 2 x 2 blocks, one cell group of kRecords records, kShapes shapes.
  const fuzz_tile_map tiles = fuzz_tile_map_build(arena, in, kRecords, kShapes,
                                                  [](u32 b) { return b < 240 ? b % kAttributes : 126 + b; });
  const u32 level = tiles.level, records = tiles.records;
  // Braced initializers evaluate left to right, so each entry takes its word first and then its
  // four handler bytes, and a saved input always rebuilds the same table.
  for (u32 n = 0; n < kAttributes; ++n)
    guest_write(tile_attribute_entry_at(n),
                tile_attribute_entry{in.word(), 0, 0, handler(in.byte()), handler(in.byte()),
                                     handler(in.byte()), handler(in.byte()), 0});
  // Each default cell is a copy of one of the map's own 16-byte records: a byte of 37 picks record
  // 5, at offset 80.
  for (const u32 d : {default_cell_left, default_cell_right, default_cell_above, default_cell_below})
    guest_write(d, guest_read<tile_cell_record>(records + 16 * (in.byte() % kRecords)));
  level_record = level;

  // The actor and its frame.
  const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
  for (u32 w = 0; w < 4; ++w) wr32(frame + 4 * w, in.word());
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
  // Read in separate statements because the order in which call arguments are evaluated is
  // unspecified.
  const i32 x = static_cast<i32>(in.word());
  const i32 y = static_cast<i32>(in.word());
  const u32 a = actor_spawn(0, x, y, set);
  const u32 parent = actor_spawn(0, static_cast<i32>(in.word()), 0, set);
  if (a == 0 || parent == 0) std::abort();
  actor* r = actor_at(a);
  // Selects the only frame there is: slot 0 of the single anim in the set.
  r->anim = 0, r->frame = 0;
  r->prev_x = static_cast<i32>(in.word()), r->prev_y = static_cast<i32>(in.word());
  // Only the top two bits come from the input, and the OR keeps whatever flags the spawn set.
  r->flags |= in.word() & 0xC0000000u;
  r->angle = static_cast<i32>(in.word());
  if (in.byte() & 1) r->parent = parent;
  if (in.byte() & 1) player_actor = a;
  camera_scroll_lock_x = static_cast<i32>(in.byte() & 1);
  camera_scroll_lock_y = static_cast<i32>(in.byte() & 1);
  camera_position_x = static_cast<i32>(in.word()), camera_position_y = static_cast<i32>(in.word());

  // Cleared once, before the first probe. The calls below run on the same actor in a fixed order,
  // so anything one of them changes in it is what the next one starts from.
  probe_blocked_points = 0;
  tile_probe_horizontal(level, a, 0);
  tile_probe_vertical(level, a, 0);
  tile_probe_ahead(level, a, 0, static_cast<i32>(in.word()));
  camera_cull_actor(a);
  mach_leave();
  return 0;
}
