// The map-bound movers, the player's typical UPDATE sequence and its senses on a tile world,
// frames and motion from the input: fuzzed cells, shapes, attribute entries (with the game's
// tile and bounce handlers), conveyors and water, a frame with a fuzzed box and top profile,
// flags, speeds, limits, angles, pad bytes and pass-through solids, for up to 16 frames (while
// the input lasts and 8 after): sensors, surface contact, the wall grab and pose easing among
// them. Every loop ends, every read stays inside guest memory.
// Rate: the player's ground sweep probes the ground every 6 px between two fuzzed heights (thousands of
//   probes a frame).
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/bounce.h"
#include "game/collision/map_move.h"
#include "game/collision/solid.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/platform/switch_cases.h"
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

constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kShapes = 4, kRecords = 32;
constexpr u16 kAttributes[] = {0, 1, 2, 3, 4, 5, 6, 7, 45, 50, 80, 82, 84, 85, 126, 0xFFFF};

using reader = fuzz_reader;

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
                            ra::tile_bounce_left_edge,
                            ra::tile_bounce_right_edge,
                            ra::tile_bounce_top_edge,
                            ra::tile_bounce_bottom_edge,
                            ra::tile_debug_cell,
                            ra::tile_pass_through(1)};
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
  const fuzz_tile_map tiles = fuzz_tile_map_build(arena, in, kRecords, kShapes, [](u32 b) {
    return kAttributes[b % (sizeof kAttributes / sizeof kAttributes[0])];
  });
  const u32 level = tiles.level, records = tiles.records;
  for (u32 n = 0; n < 8; ++n)
    guest_write(tile_attribute_entry_at(n),
                tile_attribute_entry{in.word(), 0, 0, handler(in.byte()), handler(in.byte()),
                                     handler(in.byte()), handler(in.byte()), 0});
  for (const u32 d : {default_cell_left, default_cell_right, default_cell_above, default_cell_below})
    guest_write(d, guest_read<tile_cell_record>(records + 16 * (in.byte() % kRecords)));
  level_record = level;
  // The conveyor switch: the five known actions, and bytes that may lie past them.
  for (u32 i = 0; i < kConveyorCaseWords; ++i)
    switch_cases::set_case_address(switch_cases::case_at(switch_cases::case_switch::conveyor_case_table, i),
                                   0x421100 + 16 * i);
  for (u32 i = 0; i < kConveyorCaseWords; ++i) wr32(conveyor_case_words + 4 * i, 0x421100 + 16 * i);
  for (u32 i = 0; i <= kConveyorLast - kConveyorFirst; ++i) wr8(conveyor_case_table + i, in.byte() % 7);
  for (u32 n = 0; n < 4; ++n) wr32(bounce_table_vertical + 4 * n, in.word());
  // The grab switches are the executable's: case bytes naming their jumps, each jump one of the
  // game's cases.
  const u32 wall_cases[] = {kWallGrabNone, kWallGrabLeftWall, kWallGrabCeiling, kWallGrabRightWall};
  for (u32 i = 0; i < 4; ++i) wr32(wall_grab_case_jumps + 4 * i, wall_cases[i]);
  for (u32 i = 0; i < 15; ++i) wr8(wall_grab_case_bytes + i, static_cast<u8>(in.byte() % 4));
  const u32 solid_cases[] = {kSolidGrabLowerA, kSolidGrabLowerB, kSolidGrabNone};
  for (u32 i = 0; i < 3; ++i) wr32(solid_grab_case_jumps + 4 * i, solid_cases[i]);
  for (u32 i = 0; i < 13; ++i) wr8(solid_grab_case_bytes + i, static_cast<u8>(in.byte() % 3));
  ground_ahead_factor = static_cast<i32>(in.word());

  // Two actors sharing a frame with a fuzzed box and top profile: the player and a mover.
  const u32 frame = take(36), profile = take(12 + 256), slots = take(8), anims = take(8);
  const u32 set = take(sizeof(sprite_set));
  for (u32 w = 0; w < 4; ++w) wr32(frame + 4 * w, in.word());
  wr32(frame + 32, profile);
  wr32(profile + 4, in.word());
  wr32(profile + 8, static_cast<u32>(static_cast<i32>(static_cast<int8_t>(in.byte()))));
  for (u32 c = 0; c < 256; ++c) wr8(profile + 12 + c, in.byte());
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
  u32 actors[2];
  for (u32& a : actors) {
    const i32 x = static_cast<i32>(in.word());
    const i32 y = static_cast<i32>(in.word());
    a = actor_spawn(0, x, y, set);
    if (a == 0) std::abort();
    actor* r = actor_at(a);
    r->anim = 0, r->frame = (in.byte() & 7) == 0 ? -1 : 0;
    r->prev_x = r->x, r->prev_y = r->y;
    r->flags |= in.word() & 0xC0030000u;
    r->flags2 = in.word();
    r->vx = static_cast<i32>(in.word()), r->vy = static_cast<i32>(in.word());
    r->ax = static_cast<i32>(in.word()), r->ay = static_cast<i32>(in.word());
    r->vx_limit = static_cast<i32>(in.word()), r->vy_limit = static_cast<i32>(in.word());
    r->scale_x = static_cast<i32>(in.word()), r->scale_y = static_cast<i32>(in.word());
    r->ground_distance = static_cast<i32>(in.word());
    r->local2 = in.byte();
  }
  const u32 p = actors[0], m = actors[1];
  player_actor = p;
  wr32(player_state_flags, in.word());
  player_contact_word = in.byte() & 1, player_forced_attach_enabled = in.byte() & 1;
  player_anchor_x = static_cast<i32>(in.word()), player_anchor_y = static_cast<i32>(in.word());
  player_ground_offset = static_cast<i32>(in.word());
  wr32(player_state_body_offset, in.word());
  player_sensor_solid = (in.byte() & 1) != 0 ? m : 0;  // the pass-through solids
  player_sensor_solid2 = (in.byte() & 1) != 0 ? m : 0;
  player_wall_hit_speed = static_cast<i32>(in.word());
  for (u32 b = 0; b < 22; ++b) wr8(button_bytes + b, in.byte() & 1);

  for (fuzz_frames frames{16, 8}; frames.more(in);) {
    frame_counter = static_cast<i32>(frames.frame - 1);
    actor_at(p)->prev_x = actor_at(p)->x, actor_at(p)->prev_y = actor_at(p)->y;
    player_landed = 0;
    player_move_horizontal(p);
    player_collide_horizontal(level, p);
    player_move_vertical(p);
    tile_probe_vertical(level, p, kPlayerLandCallbackEntry);
    player_edge_nudge(p);
    player_bump_value = 0;  // the states' reactions are the player's own
    player_follow_ground(p);
    player_push_out(p);
    player_headroom_blocked(p);
    actor_at(p)->state = 0;
    actor_at(p)->angle = static_cast<i32>(in.word());
    probe_points = in.byte() & 3, probe_blocked_points = in.byte() & 3;
    player_surface_contact(p);
    player_sensor_enclosed(p);
    player_try_wall_grab(p);
    player_try_state56(p);
    player_restore_upright(p);
    player_touch_map_items(p);
    player_faces_tile87(p);

    actor_at(m)->flags &= ~0x1F000000u;
    map_move_step_x(m);
    map_move_step_y(m);
    tile_ground_ahead(m);
  }
  mach_leave();
  return 0;
}
