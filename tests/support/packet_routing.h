// The executable's packet routing as the game fills it: the handler addresses, the code table
// (every code to no handler, then each kind and its semi-transparent code to its handler) and
// the quads' depth table. Header-only, so that benchmarks and fuzz targets share it.
#pragma once

#include "game/gpu/chain.h"
#include "graphics/display_packet.h"
#include "runtime/guest_mem.h"

namespace tov_test {

inline void route_packets_as_the_game() {
  const u32 handlers[] = {kHandlerNone,    kHandlerQuad,    kHandlerRect,     kHandlerSprite,
                          kHandlerSquare1, kHandlerSquare8, kHandlerSquare16, kHandlerDrawMode};
  for (u32 i = 0; i < 8; ++i) wr32(packet_handler_addresses + 4 * i, handlers[i]);
  for (u32 code = kFirstPacketCode; code <= kLastPacketCode; ++code) wr8(packet_handler_table + code, 0);
  const u8 kinds[][2] = {{kPacketQuad, 1},    {kPacketRect, 2},    {kPacketSprite, 3},
                         {kPacketSquare1, 4}, {kPacketSquare8, 5}, {kPacketSquare16, 6}};
  for (const auto& k : kinds) {
    wr8(packet_handler_table + k[0], k[1]);
    wr8(packet_handler_table + (k[0] | kPacketSemi), k[1]);
  }
  wr8(packet_handler_table + kPacketDrawMode, 7);
  const u32 depth[] = {kHandlerQuad4, kHandlerQuad8, kHandlerQuad15, kHandlerQuadNone};
  for (u32 i = 0; i < 4; ++i) wr32(quad_depth_table + 4 * i, depth[i]);
}

}  // namespace tov_test
