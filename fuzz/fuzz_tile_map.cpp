// The tile layers and map probes on a map, group table, tile table and placements from the
// input, at chosen origins and half-steps: every walk stays inside guest memory (the sanitizers
// judge the host side) and the side chains end at their tails.
#include <cstdlib>

#include "game/render/tiles.h"
#include "graphics/game_words.h"
#include "level_world.h"

using namespace level_world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kDataBytes) return 0;
  enter(data, size);
  reader in{data, size};
  const u32 map = in.pointer(), table = in.pointer(), groups = in.pointer();
  tile_group_table = groups;
  tile_placement_base = (in.word() & 1) ? tile_placement_table : 0;
  for (u32 i = 0; i < 64; ++i) wr32(tile_placement_table + 8 * i, in.word());
  constexpr tile_side_chain kSides[4] = {kFrontCurrent, kFrontInbetween, kBackInbetween, kBackCurrent};
  for (u32 step = 0; step < 16 && in.more(); ++step) {
    const u32 op = in.word(), x = in.word(), y = in.word();
    for (tile_side_chain c : kSides) {  // as every frame starts
      wr32(c.head, 0xFFFFFF);
      wr32(c.tail, c.head);
    }
    view_half_step_x = static_cast<i16>(op >> 16);
    view_half_step_y = static_cast<i16>(op >> 1);
    switch (op % 3) {
      case 0:
        tile_draw_layer(map, table, x, y);
        tile_chains_splice_back();
        tile_chains_splice_front();
        break;
      case 1:
        tile_draw_block(in.pointer(), table, x, y);
        break;
      default:
        tile_attribute_at(map, groups, static_cast<i32>(x), static_cast<i32>(y));
        tile_cell_at(map, static_cast<i32>(x), static_cast<i32>(y));
        break;
    }
    // Every side chain reaches its tail from its head.
    for (tile_side_chain c : kSides) {
      const u32 tail = rd32(c.tail);
      u32 at = c.head, n = 0;
      while (at != tail) {
        if (++n > 100000 || !guest_span_ok(at, 4)) std::abort();
        at = rd32(at);
      }
    }
  }
  mach_leave();
  return 0;
}
