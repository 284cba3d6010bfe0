/*
 * Builds a fresh tile world for each movement test and puts recording doubles in front of the
 * neighbour routines through the linker's --wrap option: calls to a wrapped symbol arrive at its
 * __wrap_ function, and __real_ reaches the routine itself. The doubles pass through scripted(),
 * which logs the call and looks for an answer under the routine's plain name. Where a __real_
 * counterpart is declared, the double falls back to it when no answer is set; the others return 0
 * or nothing. The log and the answers are shared by all tests, so SetUp empties both before a test
 * adds its own.
 */
#include "movement_fixture.h"

#include <initializer_list>

#include "game/actors/actor_words.h"
#include "game/collision/tile_map.h"
#include "game/player/player.h"
#include "runtime/guest_mem.h"
#include "support/actor_neighbours.h"

namespace movement_test {

void MovementTest::SetUp() {
  GameTest::SetUp();
  calls().clear();
  answers().clear();
  // The world comes after the base SetUp and is released before the base TearDown, so it lives
  // wholly inside the base fixture's span.
  world_ = std::make_unique<tov_test::tile_world>(4, 2);
  tov_test::neighbour_log().clear();  // links the tile lookup double
  world().entry(kSolid, 0x80800000u, 0, 0, 0, 0);
}

void MovementTest::TearDown() {
  world_.reset();
  answers().clear();
  GameTest::TearDown();
}

u32 MovementTest::player(i32 x_px, i32 y_px, box_px box) {
  const u32 a = world().actor(x_px, y_px, {world().frame(box)});
  // The limits are high so that ordinary test speeds are not clamped; a test of the limits has to
  // aim for 100 px.
  actor_at(a)->vx_limit = fx(100), actor_at(a)->vy_limit = fx(100);
  // The newest player becomes the current one, so a second call in a test takes over this global.
  player_actor = a;
  return a;
}

// The table has one 4-byte word per state, so state 12 is at offset 48.
void MovementTest::state_flags(i32 state, u32 flags) { wr32(player_state_flags + 4 * state, flags); }

}  // namespace movement_test

namespace {
using movement_test::answers;
using movement_test::calls;

// Records the call; the scripted answer when there is one, else `fallback` (nullptr: none).
bool scripted(const char* name, std::initializer_list<u32> args, u32& out) {
  // Logged before the lookup, so a call without an answer is counted too.
  calls().push_back({name, args});
  const auto it = answers().find(name);
  // `out` is left as it was here, so doubles that return it must set it to 0 first.
  if (it == answers().end()) return false;
  out = it->second(calls().back().args);
  return true;
}
}  // namespace

extern "C" {
// These are mangled C++ names, where j stands for an unsigned int and i for an int. Changing a
// routine's parameter types changes its symbol, and the wrapper's name and the linker option must
// follow.
u32 __real__Z20actor_land_on_groundjj(u32 level, u32 a);
i32 __real__Z21actor_ground_distancejj(u32 level, u32 a);
u32 __real__Z17camera_cull_actorj(u32 a);
u32 __real__Z27actor_snap_to_ground_offsetji(u32 a, i32 offset);

u32 __wrap__Z10voice_playj(u32 n) {
  u32 r = 0;
  scripted("voice_play", {n}, r);
  return r;
}
void __wrap__Z17voice_queue_groupj(u32 n) {
  u32 r;
  scripted("voice_queue_group", {n}, r);
}
void __wrap__Z20player_enter_state12j(u32 a) {
  u32 r;
  scripted("player_enter_state12", {a}, r);
  actor_at(a)->vy = -0x123456;  // the ENTER sets its own speeds
}
void __wrap__Z20player_enter_state16j(u32 a) {
  u32 r;
  scripted("player_enter_state16", {a}, r);
}
void __wrap__Z16tile_crumble_runj(u32 a) {
  u32 r;
  scripted("tile_crumble_run", {a}, r);
}
void __wrap__Z24sprite_draw_actor_simplej(u32 a) {
  u32 r;
  // y is logged during the call because a caller may move the actor just for drawing and put it
  // back afterwards.
  scripted("sprite_draw_actor_simple", {a, static_cast<u32>(actor_at(a)->y)}, r);
}
void __wrap__Z16app_debug_printfjSt16initializer_listIjE(u32 format, std::initializer_list<u32>) {
  u32 r;
  // Only the format is kept; the values to print are dropped.
  scripted("app_debug_printf", {format}, r);
}
// The y of each landing test; the real landing unless an answer is scripted.
u32 __wrap__Z20actor_land_on_groundjj(u32 level, u32 a) {
  u32 r = 0;
  // An answer replaces the landing altogether, so the actor's y stays as the caller set it.
  if (scripted("actor_land_on_ground", {static_cast<u32>(actor_at(a)->y)}, r)) return r;
  return __real__Z20actor_land_on_groundjj(level, a);
}
u32 __wrap__Z27actor_snap_to_ground_offsetji(u32 a, i32 offset) {
  u32 r = 0;
  if (scripted("actor_snap_to_ground_offset", {static_cast<u32>(offset)}, r)) return r;
  return __real__Z27actor_snap_to_ground_offsetji(a, offset);
}
}

extern "C" {
u32 __wrap__Z18tile_block_shatterii(i32 x, i32 y) {
  u32 r = 0;
  scripted("tile_block_shatter", {static_cast<u32>(x), static_cast<u32>(y)}, r);
  return r;
}
void __wrap__Z23sfx_play_at_actor_fixedjj(u32 a, u32 effect) {
  u32 r;
  scripted("sfx_play_at_actor_fixed", {a, effect}, r);
}
void __wrap__Z20player_enter_state55j(u32 a) {
  u32 r;
  // The angle is logged as it stands on entry, so a test can check that it was set before the
  // state change.
  scripted("player_enter_state55", {a, static_cast<u32>(actor_at(a)->angle)}, r);
}
void __wrap__Z20player_enter_state56j(u32 a) {
  u32 r;
  scripted("player_enter_state56", {a}, r);
}
void __wrap__Z19player_enter_state4j(u32 a) {
  u32 r;
  scripted("player_enter_state4", {a}, r);
}
u32 __wrap__Z21tile_probe_horizontaljjj(u32 level, u32 a, u32 callback) {
  u32 r = 0;
  // The callback's address is only logged, not called by the double, so a test of the wall or
  // landing reaction calls that routine directly.
  scripted("tile_probe_horizontal", {level, a, callback, static_cast<u32>(actor_at(a)->x)}, r);
  return 0;
}
u32 __wrap__Z19tile_probe_verticaljjj(u32 level, u32 a, u32 callback) {
  u32 r = 0;
  scripted("tile_probe_vertical", {level, a, callback, static_cast<u32>(actor_at(a)->y)}, r);
  return 0;
}
// The y of each measurement; the real distance unless an answer is scripted.
i32 __wrap__Z21actor_ground_distancejj(u32 level, u32 a) {
  u32 r = 0;
  if (scripted("actor_ground_distance", {static_cast<u32>(actor_at(a)->x), static_cast<u32>(actor_at(a)->y)},
               r))
    return static_cast<i32>(r);
  // The distance is signed, so an answer for a negative one is scripted as its u32 bit pattern and
  // cast back above.
  return __real__Z21actor_ground_distancejj(level, a);
}
u32 __wrap__Z17camera_cull_actorj(u32 a) {
  u32 r = 0;
  if (scripted("camera_cull_actor", {a}, r)) return r;
  return __real__Z17camera_cull_actorj(a);
}
}
