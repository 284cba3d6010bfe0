// The world of the player's fuzz targets: the input's words in the data (some turned into
// pointers), the built states' entries, the wall and tube tables, the state tables, exits,
// warps and grab cases from the input, and the player's frames: pad bytes, exit and attach
// requests, hurts and contacts, for up to 64 frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/player/tube.h"
#include "game/player/wall.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace player_fuzz {

inline constexpr u32 kData = 0x20000000;  // the input's words, some turned into pointers
inline constexpr u32 kDataBytes = 0x10000;

// Words whose top byte is 0xDD point into the data (at their low 16 bits).
inline u32 relocate(u32 w) { return (w >> 24) == 0xDD ? kData + (w & 0xFFFC) : w; }

struct reader {
  const u8* p = nullptr;
  size_t n = 0, at = 0;
  u32 byte() { return at < n ? p[at++] : 0; }
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= byte() << (8 * i);
    return w;
  }
};
inline reader g_in;

// The entries of the built states, which the tables may name in any order.
inline constexpr u32 kRoutines[] = {
    0x424090,
    0x423DC0,
    0x415480,
    0x4153E0,
    0x4152F0,
    0x415170,
    0x424290,
    0x424110,
    0x4244A0,
    0x424360,
    0x423D20,
    0x423CB0,
    0x424E50,
    0x424BD0,
    0x425030,
    0x424E80,
    0x4260C0,
    0x425F40,
    0x4262C0,
    0x426180,
    0x4252B0,
    0x4250D0,
    0x4248E0,
    0x4247B0,
    0x424AA0,
    0x4249E0,
    0x424320,
    0x4242E0,
    0x424B80,
    0x424AE0,
    0x425C10,
    0x425B60,
    0x425EF0,
    0x425E80,
    0x4263B0,
    0x426330,
    0x425DA0,
    0x425CF0,
    0x4155C0,
    0x4155A0,
    0x424940,
    0x424D80,
    0x4250B0,
    0x425250,
    0x415589,
    0x417960,
    // tubes, items and the holds
    0x426CA0,
    0x426690,
    0x426620,
    0x4264C0,
    0x412D00,
    0x412B50,
    0x412EE0,
    0x412DE0,
    0x413BA0,
    0x413AC0,
    0x415040,
    0x414FA0,
    0x415120,
    0x415080,
    0x415650,
    0x415600,
    0x415720,
    0x4156E0,
    0x4157E0,
    0x415790,
    0x415B20,
    0x415820,
    0x415A28,
    0x415AD1,
    0x415B90,
    0x415B80,
    // walls, ceilings and solid actors
    0x411160,
    0x427D30,
    0x411A40,
    0x411380,
    0x411B90,
    0x411A90,
    0x411D70,
    0x411C60,
    0x411FF0,
    0x4120C0,
    0x411E40,
    0x4123C0,
    0x412290,
    0x4125B0,
    0x4124C0,
    0x412750,
    0x412630,
    0x412960,
    0x412880,
    0x412AF0,
    0x412A50,
    0x412810,
    0x412840,
    0x411FD0,
    0x413050,
    0x412F40,
    0x413170,
    0x4130A0,
    0x413350,
    0x413230,
    0x413470,
    0x4133A0,
    0x4135A0,
    0x4134B0,
    0x4136D0,
    0x413600,
    0x411C40,
    // ground actions: skids and turns, the crouch, tongue and whips, looking up
    0x4270B0,
    0x426FC0,
    0x426F60,
    0x426DF0,
    0x426DA0,
    0x426D20,
    0x427340,
    0x4271F0,
    0x4271A0,
    0x427110,
    0x427550,
    0x427390,
    0x427A10,
    0x427980,
    0x427850,
    0x427780,
    0x427940,
    0x4278A0,
    0x4276E0,
    0x4275E0,
    0x427B80,
    0x427A50,
    0x427CE0,
    0x427C00,
    0x426D00,
    0x426CF0,
    0x4264A0,
    0x4264B0,
    0x414A30,
    0x414900,
    0x414B60,
    0x414A80,
    0x414C90,
    0x414BB0,
    0x414E20,
    0x414CE0,
    0x414F60,
    0x414E80,
    0x4146D0,
    0x414600,
    0x414890,
    0x414710,
};

// The wall tables and the tile flags take input bytes by position (the reader's stream is
// left to the rest), kept to what the game's tables hold: case bytes inside their address
// tables naming known cases, step rows 0-7 and poses 0-15.
inline const u8* g_data = nullptr;
inline size_t g_size = 0;
inline u32 at(u32 k) { return g_size != 0 ? g_data[k % g_size] : 0; }
inline i32 small(u32 k) { return (static_cast<i32>(at(k)) - 128) << 14; }

inline void wall_tables() {
  u32 k = 1000;
  for (const u32 t : {wall_entry_offsets, wall_exit_offsets, state66_exit_offsets})
    for (u32 i = 0; i < 2 * kWallPoses; ++i) wr32(t + 4 * i, static_cast<u32>(small(k++)));
  for (const wall_corner_tables& t : {state62_tables, state64_tables, state66_tables, state68_tables}) {
    for (u32 i = 0; i < 2 * kWallPoses; ++i) wr32(t.step_index + 4 * i, at(k++) % kWallStepRows);
    for (u32 i = 0; i < kWallStepRows * kWallStepFrames; ++i)
      wr32(t.steps + 4 * i, static_cast<u32>(small(k++)));
    for (u32 i = 0; i < kWallPoses; ++i) wr32(t.turn + 4 * i, at(k++) % kWallPoses);
  }
  const i32 modes[] = {-1, 0, 1, 0x10, 0x11};
  for (const u32 t : {state68_entry_modes, state68_exit_modes})
    for (u32 i = 0; i < kWallPoses; ++i) wr32(t + 4 * i, static_cast<u32>(modes[at(k++) % 5]));
  for (u32 i = 0; i < kWallPoses; ++i) wr32(state71_turn + 4 * i, at(k++) % kWallPoses);
  for (u32 i = 0; i < kWallPoses; ++i) wr32(state58_away_direction + 4 * i, at(k++) % 9);
  for (u32 i = 0; i < kWallStepFrames; ++i) {
    wr32(state70_x_steps + 4 * i, static_cast<u32>(small(k++)));
    wr32(state70_y_steps + 4 * i, static_cast<u32>(small(k++)));
  }
  const u32 snaps[] = {0x4111E4, 0x4111DA, 0x4111EF};
  for (u32 i = 0; i < state61_snap_switch.word_count; ++i)
    wr32(state61_snap_switch.words + 4 * i, snaps[at(k++) % 3]);
  for (u32 i = 0; i < state61_snap_switch.count; ++i)
    wr8(state61_snap_switch.bytes + i, static_cast<u8>(at(k++) % state61_snap_switch.word_count));
  const u32 bodies[] = {0x4116B9, 0x41146E, 0x4114F7, 0x411872, 0x411576, 0x411746, 0x4116AB,
                        0x411738, 0x4118F2, 0x4118DF, 0x4118EA, 0x4119DB, 0x4119EC};
  for (u32 i = 0; i < state80_switch.word_count; ++i)
    wr32(state80_switch.words + 4 * i, bodies[at(k++) % std::size(bodies)]);
  for (u32 i = 0; i < state80_switch.count; ++i)
    wr8(state80_switch.bytes + i, static_cast<u8>(at(k++) % state80_switch.word_count));
}

// The tube tables: search rows that come back to (0, 0) in 1-4 steps along one axis (a row that
// never comes back is fatal by design), motion rows of any small words, case bytes inside the seven case
// words naming the known cases, and an entry direction that may be out of range.
inline void tube_tables() {
  u32 k = 4000;
  for (u32 q = 0; q < kTubeSearchRows; ++q) {
    const i32 step = (static_cast<i32>(at(k++) % 15) - 7) << 16 | 0x8000;
    const i32 n = static_cast<i32>(at(k++) % 4) + 1;
    const bool along_x = (at(k++) & 1) != 0;
    const tube_search_row row =
        along_x ? tube_search_row{-n * step, 0, step, 0} : tube_search_row{0, -n * step, 0, step};
    guest_write(tube_search_table + sizeof(tube_search_row) * q, row);
  }
  for (u32 i = 0; i < kTubeDirections * 5; ++i) wr32(tube_motion_table + 4 * i, static_cast<u32>(small(k++)));
  const u32 cases[] = {kTubeCaseLeave, kTubeCaseStraight, kTubeCaseJunction, kTubeCaseKeep,
                       kTubeCaseLate,  kTubeCaseMove,     kTubeCaseStore};
  for (u32 i = 0; i < kTubeCaseWords; ++i) wr32(tube_case_words + 4 * i, cases[at(k++) % kTubeCaseWords]);
  for (u32 i = 0; i <= kTubeLastAttribute - kTubeFirstAttribute; ++i)
    wr8(tube_case_bytes + i, static_cast<u8>(at(k++) % kTubeCaseWords));
  player_tube_entry = static_cast<i32>(at(k++) % 8) - 2;
  player_launch_vy = small(k++);
  player_launch_vx = small(k++);
  player_launch_rise = static_cast<i32>(at(k++) % 16);
  player_anchor_x = small(k++) + (256 << 16);
  player_anchor_y = small(k++) + (256 << 16);
}

// Fresh guest memory with the image and the data, the machine entered, the input's words in
// the data; the readers set to the input.
inline void begin(const u8* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  for (u32 i = 0; i + 4 <= size; i += 4) {
    u32 w = 0;
    for (int b = 0; b < 4; ++b) w |= static_cast<u32>(data[i + b]) << (8 * b);
    wr32(kData + i, relocate(w));
  }
  g_in = reader{data, size, 0};
  g_data = data;
  g_size = size;
}

// The actor types, the pool, the player's sprite set and every table of the states.
inline void tables() {
  for (const u32 t : {10u, kHotSpotTypeA, kHotSpotTypeB})
    guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 3});
  actor_pool_init();
  player_common_set = relocate(g_in.word());

  // The nine tables: chosen flags and routines.
  for (i32 s = 0; s < kPlayerStates; ++s) {
    const u32 pick = g_in.byte();
    wr32(player_state_flags + 4 * s, g_in.word());
    wr32(player_state_body_offset + 4 * s, pick & 0x80);
    wr32(player_state_enter_table + 4 * s, kRoutines[pick % std::size(kRoutines)]);
    wr32(player_state_update_table + 4 * s, kRoutines[g_in.byte() % std::size(kRoutines)]);
  }
  for (u32 i = 0; i < 5; ++i) {
    const u32 actions[] = {kExitLeave, kExitToHub, kExitWarpOut};
    wr32(level_exit_switch + 4 * i, actions[g_in.byte() % 3]);
  }
  for (u32 i = 0; i < 13; ++i) wr32(warp_arrival_table + 4 * i, g_in.byte());
  for (u32 i = 0; i < kWarpDepartureWords; ++i) wr32(warp_departure_table + 4 * i, g_in.byte() & 3);
  // The grab cases name entries of their jump tables (past them is fatal by design), the jumps
  // the game's case code; the push-off rows are any words.
  for (u32 i = 0; i < 15; ++i) wr8(wall_grab_case_bytes + i, static_cast<u8>(g_in.byte() % 4));
  for (u32 i = 0; i < 4; ++i) {
    const u32 cases[] = {kWallGrabNone, kWallGrabLeftWall, kWallGrabCeiling, kWallGrabRightWall};
    wr32(wall_grab_case_jumps + 4 * i, cases[g_in.byte() % 4]);
  }
  for (u32 i = 0; i < 13; ++i) wr8(solid_grab_case_bytes + i, static_cast<u8>(g_in.byte() % 3));
  for (u32 i = 0; i < 3; ++i) {
    const u32 cases[] = {kSolidGrabLowerA, kSolidGrabLowerB, kSolidGrabNone};
    wr32(solid_grab_case_jumps + 4 * i, cases[g_in.byte() % 3]);
  }
  for (u32 i = 0; i < 16 * sizeof(push_off_row); i += 4) wr32(push_off_table + i, g_in.word());
  for (u32 i = 0; i < player_turn_frames.size(); ++i)
    player_turn_frames.set(i, static_cast<i32>(g_in.word()));
  for (u32 i = 0; i < kLevelCount * kLevelAttrBytes; i += 8) wr8(level_attr + i, static_cast<u8>(i * 37));
  wall_tables();
  tube_tables();
}

// The player and a carrier spawned, then up to 64 frames; the world is torn down.
inline void run(size_t size) {
  const i32 x = static_cast<i32>(g_in.word() & 0x1FFFFFF);
  const i32 y = static_cast<i32>(g_in.word() & 0x1FFFFFF);
  const u32 a = actor_spawn(10, x, y, player_common_set);
  if (a != 0) {
    player_create(a);
    actor* p = actor_at(a);
    p->state = static_cast<i32>(g_in.byte() % kPlayerStates);
    p->pending_state = static_cast<i32>(g_in.byte() % (kPlayerStates + 1)) - 1;
    p->anim = static_cast<i32>(g_in.byte());
    player_health = static_cast<i32>(g_in.byte() % 4);
    level_start_kind = static_cast<i32>(g_in.byte() % 3);
    idle_set_loaded = relocate(g_in.word());
    keep_backdrop_chain = 1;
    // A solid actor to cling to, its frames from the input.
    const u32 carrier = actor_spawn(10, small(5000) * 64, small(5001) * 64, kData + (at(5002) << 8));
    for (u32 frame = 0; frame < 64 && g_in.at < size; ++frame) {
      if (carrier != 0 && (at(6000 + frame) & 1) != 0) {
        player_carrier = carrier;
        side_contact_actor = carrier;
        side_contact_kind = at(6100 + frame) % 4;
      }
      for (u32 b = 0; b < 33; ++b) wr8(button_bytes + b, static_cast<u8>(g_in.byte() & 1));
      const u32 op = g_in.byte();
      if (op & 1) {
        exit_request_case = static_cast<i32>(g_in.byte() % 8) - 1;
        exit_request_checkpoint = static_cast<i32>(g_in.byte() % 3);
        exit_request_level = static_cast<i32>(g_in.byte() % (kLevelCount + 1)) - 1;
        checkpoint_number = 0;
      }
      if (op & 2) {
        player_attach_request = 1;
        player_forced_attach = op & 4;
        player_forced_attach_enabled = op & 8;
      }
      if (op & 16) player_hurt();
      if (op & 32) {
        const u32 record = kData + (g_in.word() & 0xFF00);
        actor_at(a)->contact_kind = relocate(g_in.word());
        actor_at(a)->partner = actor_spawn(10, 0, 0, player_common_set);
        if (actor_at(a)->partner != 0) {
          actor_at(actor_at(a)->partner)->contact_kind = kData + (g_in.word() & 0xFFFC);
          actor_at(actor_at(a)->partner)->flags |= (g_in.byte() & 15) << 8;
          if (guest_span_ok(actor_at(a)->contact_kind, 2)) player_contact(a, record);
        }
      }
      if (op & 64) {
        game_frozen = 0;
        player_hurt_pause = 0;
      }
      player_update(a);
      if (player_actor != 0) player_frame_hook();
      for (u32 n = 0; n < kActorLists; ++n) actor_list_update(actor_lists.get(n).head);
    }
  }
  actor_remove_all();
  mach_leave();
}

}  // namespace player_fuzz
