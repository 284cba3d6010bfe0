// Doubles of the routines the wall states call, recorded by --wrap (tests/CMakeLists.txt): the
// tile flags and cells come from the test's functions, the carrier's placed frame from its
// record, and the hand-overs to states not built here take their state number.
#include "wall_doubles.h"

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "player_fixture.h"

namespace player_test {

wall_doubles& wall() {
  static wall_doubles d;
  return d;
}

void wall_doubles::reset() { *this = wall_doubles{}; }

namespace {

u32 record(const char* name, std::vector<u32> args, u32 fallback = 0) {
  calls().push_back({name, args});
  const auto it = answers().find(name);
  return it != answers().end() ? it->second(args) : fallback;
}

template <class... A>
std::vector<u32> v(A... a) {
  return {static_cast<u32>(a)...};
}

void take_state(const char* name, u32 a, i32 n) {
  record(name, v(a));
  actor_at(a)->state = n;
}

}  // namespace
}  // namespace player_test

using player_test::record;
using player_test::v;
using player_test::wall;

extern "C" {
u32 __wrap__Z21map_tile_flags_maskedjii(u32 level, i32 x, i32 y) {
  record("map_tile_flags_masked", v(level, x, y));
  auto& d = wall();
  const size_t n = d.flag_calls++;
  if (n < d.flag_sequence.size()) return d.flag_sequence[n];
  return d.flags ? d.flags(x, y) : 0;
}
u32 __wrap__Z8map_celljii(u32 level, i32 x, i32 y) {
  record("map_cell", v(level, x, y));
  auto& d = wall();
  const u32 shape = d.shape ? d.shape(x, y) : 0;
  wr32(d.cell, 0);
  wr32(d.cell + 4, 0);
  guest_write<u16>(d.cell + kCellShape, static_cast<u16>(shape));
  return d.cell;
}
i32 __wrap__Z17tile_shape_heightjji(u32 level, u32 shape, i32 x) {
  record("tile_shape_height", v(level, shape, x));
  return wall().height ? wall().height(shape, x) : 0;
}
u32 __wrap__Z19player_mark_surfacej(u32 a) {
  record("player_mark_surface", v(a));
  return 1;
}
u32 __wrap__Z23player_stick_to_surfacej(u32 a) { return record("player_stick_to_surface", v(a), 1); }
void __wrap__Z20player_ride_platformj(u32 a) { record("player_ride_platform", v(a)); }
u32 __wrap__Z18placed_frame_buildjP12placed_frame(u32 a, placed_frame* out) {
  record("placed_frame_build", v(a));
  if (!wall().carrier_built) return 0;
  *out = wall().carrier_frame;
  return 1;
}
u32 __wrap__Z19player_faces_tile87j(u32 a) { return record("player_faces_tile87", v(a)); }
void __wrap__Z13player_attackj(u32 a) { record("player_attack", v(a)); }
void __wrap__Z27player_clear_attack_requestj(u32 a) { record("player_clear_attack_request", v(a)); }
void __wrap__Z22player_surface_contactj(u32 a) { record("player_surface_contact", v(a)); }
void __wrap__Z20player_enter_state30j(u32 a) { player_test::take_state("player_enter_state30", a, 30); }
void __wrap__Z20player_enter_state47j(u32 a) { player_test::take_state("player_enter_state47", a, 47); }
void __wrap__Z20player_enter_state52j(u32 a) { player_test::take_state("player_enter_state52", a, 52); }
void __wrap__Z20player_enter_state57j(u32 a) { player_test::take_state("player_enter_state57", a, 57); }
void __wrap__Z20player_enter_state60j(u32 a) { player_test::take_state("player_enter_state60", a, 60); }
void __wrap__Z20player_enter_state77j(u32 a) { player_test::take_state("player_enter_state77", a, 77); }
}
