// Doubles of the routines the wall states call, recorded by --wrap (tests/CMakeLists.txt) while
// a wall test has them active (the real routine otherwise): the tile flags and cells come from
// the test's functions, and the hand-overs to the other families only take their state number.
#include "wall_doubles.h"

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "player_fixture.h"

namespace player_test {

// The one set of answers every double and every wall test shares. It is built on the first call,
// so nothing depends on the order in which the test files initialise their statics.
wall_doubles& wall() {
  static wall_doubles d;
  return d;
}

// Assigning a fresh value also drops `active` and the cell address, so a test sets both again
// after a reset, not before.
void wall_doubles::reset() { *this = wall_doubles{}; }

namespace {

// Logs the call before it looks for an answer, so an answer that counts calls already sees its
// own. The doubles below drop the result: an answer registered under their names still runs, but
// what they return comes from wall().
u32 record(const char* name, std::vector<u32> args, u32 fallback = 0) {
  calls().push_back({name, args});
  const auto it = answers().find(name);
  return it != answers().end() ? it->second(args) : fallback;
}

// Casts each argument to u32, so a negative coordinate is logged as its bit pattern (-1 as
// 0xFFFFFFFF); a test casts it back to i32 before comparing.
template <class... A>
std::vector<u32> v(A... a) {
  return {static_cast<u32>(a)...};
}

// Logs the call and writes the number, nothing else: animation, frame and position stay as the
// caller left them.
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
// With the linker's --wrap, callers of a routine reach __wrap_ plus its symbol, and __real_ names
// the routine itself. The symbols spell out name length and parameter types, so changing a
// signature changes the name needed here and in the link options.
u32 __real__Z21map_tile_flags_maskedjii(u32 level, i32 x, i32 y);
u32 __real__Z8map_celljii(u32 level, i32 x, i32 y);
i32 __real__Z17tile_shape_heightjji(u32 level, u32 shape, i32 x);
u32 __real__Z19player_mark_surfacej(u32 a);
void __real__Z22player_surface_contactj(u32 a);
void __real__Z20player_enter_state30j(u32 a);
void __real__Z20player_enter_state33j(u32 a);
u32 __real__Z23player_sensor_left_fullj(u32 a);
u32 __real__Z24player_sensor_right_fullj(u32 a);
u32 __real__Z22player_sensor_top_fullj(u32 a);
u32 __real__Z25player_sensor_bottom_fullj(u32 a);
u32 __real__Z22player_sensor_enclosedj(u32 a);
u32 __real__Z18map_cell_attributejii(u32 level, i32 x, i32 y);
void __real__Z23sfx_play_at_actor_fixedjj(u32 a, u32 effect);
void __real__Z21player_update_state12j(u32 a);
void __real__Z20player_update_state5j(u32 a);
void __real__Z20player_enter_state47j(u32 a);
void __real__Z20player_enter_state52j(u32 a);
void __real__Z20player_enter_state57j(u32 a);
void __real__Z20player_enter_state60j(u32 a);
void __real__Z20player_enter_state77j(u32 a);

u32 __wrap__Z21map_tile_flags_maskedjii(u32 level, i32 x, i32 y) {
  auto& d = wall();
  if (!d.active) return __real__Z21map_tile_flags_maskedjii(level, x, y);
  record("map_tile_flags_masked", v(level, x, y));
  // Counts on after the sequence has run out; setting it back to 0 replays the same sequence.
  const size_t n = d.flag_calls++;
  if (n < d.flag_sequence.size()) return d.flag_sequence[n];
  return d.flags ? d.flags(x, y) : 0;
}
u32 __wrap__Z8map_celljii(u32 level, i32 x, i32 y) {
  auto& d = wall();
  if (!d.active) return __real__Z8map_celljii(level, x, y);
  record("map_cell", v(level, x, y));
  const u32 shape = d.shape ? d.shape(x, y) : 0;
  // One record serves every call, so a second lookup overwrites the first. Clearing both words
  // leaves the shape as the only thing set in it.
  wr32(d.cell, 0);
  wr32(d.cell + 4, 0);
  guest_write<u16>(d.cell + kCellShape, static_cast<u16>(shape));
  return d.cell;
}
i32 __wrap__Z17tile_shape_heightjji(u32 level, u32 shape, i32 x) {
  if (!wall().active) return __real__Z17tile_shape_heightjji(level, shape, x);
  // Logged before the height function is asked, so that function can tell the first call from the
  // second by the count.
  record("tile_shape_height", v(level, shape, x));
  return wall().height ? wall().height(shape, x) : 0;
}
u32 __wrap__Z19player_mark_surfacej(u32 a) {
  if (!wall().active) return __real__Z19player_mark_surfacej(a);
  record("player_mark_surface", v(a));
  return 1;
}
// The attack and its request are recorded by the player fixture for every test.
void __wrap__Z22player_surface_contactj(u32 a) {
  if (!wall().active) return __real__Z22player_surface_contactj(a);
  record("player_surface_contact", v(a));
}
// A state listed in real_states runs its real entry even while the doubles are active. The 20 in
// the symbol is the length of the name and fits two-digit states only.
#define WALL_HAND_OVER(n)                                                                                  \
  void __wrap__Z20player_enter_state##n##j(u32 a) {                                                        \
    if (!wall().active || wall().real_states.count(n) != 0) return __real__Z20player_enter_state##n##j(a); \
    player_test::take_state("player_enter_state" #n, a, n);                                                \
  }
WALL_HAND_OVER(30)
WALL_HAND_OVER(33)
WALL_HAND_OVER(47)
WALL_HAND_OVER(52)
WALL_HAND_OVER(57)
WALL_HAND_OVER(60)
WALL_HAND_OVER(77)
#undef WALL_HAND_OVER

// The sensors: full unless the test's function says otherwise; enclosed when all four are.
#define WALL_SENSOR(side, name, mangled)                                                \
  u32 __wrap_##mangled(u32 a) {                                                         \
    if (!wall().active) return __real_##mangled(a);                                     \
    record(name, v(a));                                                                 \
    return !wall().side_full || wall().side_full(side, actor_at(a)->x, actor_at(a)->y); \
  }
WALL_SENSOR(0, "player_sensor_left_full", _Z23player_sensor_left_fullj)
WALL_SENSOR(1, "player_sensor_right_full", _Z24player_sensor_right_fullj)
WALL_SENSOR(2, "player_sensor_top_full", _Z22player_sensor_top_fullj)
WALL_SENSOR(3, "player_sensor_bottom_full", _Z25player_sensor_bottom_fullj)
#undef WALL_SENSOR
u32 __wrap__Z22player_sensor_enclosedj(u32 a) {
  if (!wall().active) return __real__Z22player_sensor_enclosedj(a);
  record("player_sensor_enclosed", v(a));
  // Asks the side function directly, so the log holds one enclosed call and no calls of the four
  // sensors.
  const auto& f = wall().side_full;
  const i32 x = actor_at(a)->x, y = actor_at(a)->y;
  return !f || (f(0, x, y) && f(1, x, y) && f(2, x, y) && f(3, x, y));
}
u32 __wrap__Z18map_cell_attributejii(u32 level, i32 x, i32 y) {
  if (!wall().active) return __real__Z18map_cell_attributejii(level, x, y);
  record("map_cell_attribute", v(level, x, y));
  return wall().attribute ? wall().attribute(x, y) : 0;
}
void __wrap__Z23sfx_play_at_actor_fixedjj(u32 a, u32 effect) {
  if (!wall().active) return __real__Z23sfx_play_at_actor_fixedjj(a, effect);
  record("sfx_play_at_actor_fixed", v(a, effect));
}
// Unlike a hand-over, these leave the actor's state alone; the log is the only trace of the call.
#define WALL_RECORDED(name, mangled)                \
  void __wrap_##mangled(u32 a) {                    \
    if (!wall().active) return __real_##mangled(a); \
    record(name, v(a));                             \
  }
WALL_RECORDED("player_update_state12", _Z21player_update_state12j)
WALL_RECORDED("player_update_state5", _Z20player_update_state5j)
#undef WALL_RECORDED
}
