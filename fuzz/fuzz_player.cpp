// The player on hostile data from the input: per-state flags and routines, the start state,
// the pad, the neighbours' answers, exit requests, warp tables, contact records, sprite frames
// and idle sets, the wall states' pose and switch tables, the tile flags and a carrier whose
// frames (and their height profiles) come from the input, the tube tables, a tube map and the
// sensors, for 64 frames. Every table read stays inside the tables and every record read inside
// guest memory.
#include "fuzz/player_world.h"
#include "game/collision/fixed.h"

namespace {
using namespace player_fuzz;
constexpr u32 kLevel = 0x21000000;  // a small level of 2 x 2 blocks
}  // namespace

// The neighbours answer from the input (the built movement routines through --wrap).
extern "C" {
u32 __wrap__Z21player_step_to_groundjj(u32, u32) { return g_in.byte() & 1; }
u32 __wrap__Z20player_follow_groundj(u32) { return g_in.byte() & 1; }
u32 __wrap__Z17player_bump_reactj(u32) { return 0; }
u32 __wrap__Z15player_in_waterj(u32) { return g_in.byte() & 1; }
u32 __wrap__Z23player_headroom_blockedj(u32) { return g_in.byte() & 1; }
u32 __wrap__Z15map_point_solidii(i32, i32) { return g_in.byte() & 1; }
u32 __wrap__Z19player_faces_tile87j(u32) { return g_in.byte() & 1; }
void __wrap__Z22player_move_horizontalj(u32 a) {
  actor* p = actor_at(a);
  p->vx = wadd(p->vx, p->ax);
  p->x = wadd(p->x, p->vx);
}
void __wrap__Z20player_move_verticalj(u32 a) {
  actor* p = actor_at(a);
  p->vy = wadd(p->vy, p->ay);
  p->y = wadd(p->y, p->vy);
}
u32 __wrap__Z17player_try_state4j(u32) { return (g_in.byte() & 7) == 0; }
u32 __wrap__Z22player_touch_map_itemsj(u32) { return (g_in.byte() & 3) == 0; }
i32 __wrap__Z22player_probe_ground_atjjii(u32, u32, i32, i32) { return static_cast<i32>(g_in.word()); }
void __wrap__Z17actor_script_stepj(u32 a) {
  if (g_in.byte() & 1) actor_at(a)->script_main.pc = 0;
}
// A grid of 32-px tiles whose flags are the values the wall states tell apart.
u32 __wrap__Z21map_tile_flags_maskedjii(u32, i32 x, i32 y) {
  const u32 values[] = {0,          0xC0000000, 0xC0008000, 0xC1000000, 0xC2000000,
                        0xC4000000, 0xC8000000, 0x80000000, 7};
  const u32 cell = (static_cast<u32>(x) >> 21) * 7 + (static_cast<u32>(y) >> 21) * 13;
  return values[at(3000 + cell) % std::size(values)];
}
u32 __wrap__Z23player_stick_to_surfacej(u32) { return g_in.byte() & 1; }
// A tube map of 32-px cells: attributes round the tube range 88-119; sensors mostly full.
u32 __wrap__Z18map_cell_attributejii(u32, i32 x, i32 y) {
  const u32 cell = (static_cast<u32>(x) >> 21) * 5 + (static_cast<u32>(y) >> 21) * 11;
  return 84 + at(7000 + cell) % 40;
}
u32 __wrap__Z22player_sensor_enclosedj(u32) { return (g_in.byte() & 7) != 0; }
u32 __wrap__Z23player_sensor_left_fullj(u32) { return (g_in.byte() & 3) != 0; }
u32 __wrap__Z24player_sensor_right_fullj(u32) { return (g_in.byte() & 3) != 0; }
u32 __wrap__Z22player_sensor_top_fullj(u32) { return (g_in.byte() & 3) != 0; }
u32 __wrap__Z25player_sensor_bottom_fullj(u32) { return (g_in.byte() & 3) != 0; }
u32 __wrap__Z10voice_playj(u32) { return 0; }
void __wrap__Z17voice_queue_groupj(u32) {}
void __wrap__Z17voice_clear_groupv() {}
void __wrap__Z17sfx_play_at_actorjjij(u32, u32, i32, u32) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace player_fuzz;
  if (size > kDataBytes) return 0;
  begin(data, size);
  hle_vm_reserve(kLevel, 0x1000);

  // The level: 2 x 2 blocks of 256 px, no block tables (every cell is the default record).
  wr32(kLevel + 4, kLevel + 0x100);
  wr32(kLevel + 20, kLevel + 0x200);
  wr32(kLevel + 0x104, 512u << 16);
  wr32(kLevel + 0x108, 512u << 16);
  wr32(kLevel + 0x10C, 2);
  wr32(kLevel + 0x110, 2);
  level_record = kLevel;
  level_id = g_in.byte() % kLevelCount;

  tables();
  run(size);
  return 0;
}
