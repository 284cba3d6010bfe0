// Doubles of the routines the wall states call, recorded by --wrap (tests/CMakeLists.txt) while
// a wall test has them active (the real routine otherwise): the tile flags and cells come from
// the test's functions, and the hand-overs to the other families only take their state number.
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
u32 __real__Z21map_tile_flags_maskedjii(u32 level, i32 x, i32 y);
u32 __real__Z8map_celljii(u32 level, i32 x, i32 y);
i32 __real__Z17tile_shape_heightjji(u32 level, u32 shape, i32 x);
u32 __real__Z19player_mark_surfacej(u32 a);
void __real__Z13player_attackj(u32 a);
void __real__Z27player_clear_attack_requestj(u32 a);
void __real__Z22player_surface_contactj(u32 a);
void __real__Z20player_enter_state30j(u32 a);
void __real__Z20player_enter_state47j(u32 a);
void __real__Z20player_enter_state52j(u32 a);
void __real__Z20player_enter_state57j(u32 a);
void __real__Z20player_enter_state60j(u32 a);
void __real__Z20player_enter_state77j(u32 a);

u32 __wrap__Z21map_tile_flags_maskedjii(u32 level, i32 x, i32 y) {
  auto& d = wall();
  if (!d.active) return __real__Z21map_tile_flags_maskedjii(level, x, y);
  record("map_tile_flags_masked", v(level, x, y));
  const size_t n = d.flag_calls++;
  if (n < d.flag_sequence.size()) return d.flag_sequence[n];
  return d.flags ? d.flags(x, y) : 0;
}
u32 __wrap__Z8map_celljii(u32 level, i32 x, i32 y) {
  auto& d = wall();
  if (!d.active) return __real__Z8map_celljii(level, x, y);
  record("map_cell", v(level, x, y));
  const u32 shape = d.shape ? d.shape(x, y) : 0;
  wr32(d.cell, 0);
  wr32(d.cell + 4, 0);
  guest_write<u16>(d.cell + kCellShape, static_cast<u16>(shape));
  return d.cell;
}
i32 __wrap__Z17tile_shape_heightjji(u32 level, u32 shape, i32 x) {
  if (!wall().active) return __real__Z17tile_shape_heightjji(level, shape, x);
  record("tile_shape_height", v(level, shape, x));
  return wall().height ? wall().height(shape, x) : 0;
}
u32 __wrap__Z19player_mark_surfacej(u32 a) {
  if (!wall().active) return __real__Z19player_mark_surfacej(a);
  record("player_mark_surface", v(a));
  return 1;
}
void __wrap__Z13player_attackj(u32 a) {
  if (!wall().active) return __real__Z13player_attackj(a);
  record("player_attack", v(a));
}
void __wrap__Z27player_clear_attack_requestj(u32 a) {
  if (!wall().active) return __real__Z27player_clear_attack_requestj(a);
  record("player_clear_attack_request", v(a));
}
void __wrap__Z22player_surface_contactj(u32 a) {
  if (!wall().active) return __real__Z22player_surface_contactj(a);
  record("player_surface_contact", v(a));
}
#define WALL_HAND_OVER(n)                                              \
  void __wrap__Z20player_enter_state##n##j(u32 a) {                    \
    if (!wall().active) return __real__Z20player_enter_state##n##j(a); \
    player_test::take_state("player_enter_state" #n, a, n);            \
  }
WALL_HAND_OVER(30)
WALL_HAND_OVER(47)
WALL_HAND_OVER(52)
WALL_HAND_OVER(57)
WALL_HAND_OVER(60)
WALL_HAND_OVER(77)
#undef WALL_HAND_OVER
}
