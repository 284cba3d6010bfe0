// The tile handlers that the tile attribute table names per box edge: called by the probes
// as handler(actor, cell record); 1 when the tile stops the actor there, else 0.
#pragma once

#include "runtime/types.h"

u32 tile_block_left_edge(u32 actor, u32 cell);
u32 tile_block_right_edge(u32 actor, u32 cell);
u32 tile_block_top_edge(u32 actor, u32 cell);
u32 tile_block_bottom_edge(u32 actor, u32 cell);
u32 tile_block_left_edge_player(u32 actor, u32 cell);
u32 tile_block_right_edge_player(u32 actor, u32 cell);
u32 tile_block_top_edge_player(u32 actor, u32 cell);
u32 tile_block_bottom_edge_player(u32 actor, u32 cell);
u32 tile_block_top_edge_sloped(u32 actor, u32 cell);
u32 tile_kill_player(u32 actor, u32 cell);
u32 tile_kill_block_left_edge(u32 actor, u32 cell);
u32 tile_kill_block_right_edge(u32 actor, u32 cell);
u32 tile_kill_block_top_edge(u32 actor, u32 cell);
u32 tile_kill_block_bottom_edge(u32 actor, u32 cell);
u32 tile_kill_pass(u32 actor, u32 cell);
u32 tile_kill_lower_half(u32 actor, u32 cell);
u32 tile_hurt_player(u32 actor, u32 cell);
u32 tile_hurt_block_left_edge(u32 actor, u32 cell);
u32 tile_hurt_block_right_edge(u32 actor, u32 cell);
u32 tile_hurt_block_top_edge(u32 actor, u32 cell);
u32 tile_hurt_block_bottom_edge(u32 actor, u32 cell);
u32 tile_hurt_pass(u32 actor, u32 cell);
u32 tile_pass_through(u32 actor, u32 cell);
u32 tile_pass_non_player(u32 actor, u32 cell);
