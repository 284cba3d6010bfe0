/*
 * Routes the calls that collision code makes to handlers, probe callbacks and player routines into
 * one shared log. The doubles bound to the test addresses append an entry first and then run the
 * hook stored in the log, which may supply the answer or change actors. SetUp empties the log
 * before it builds the tile world and initialises collision, so a test installs its hooks after
 * SetUp.
 */
#include "collision_fixture.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/collision/collision.h"
#include "game/player/player.h"
#include "runtime/guest_mem.h"
#include "runtime/recomp.h"

namespace collision_test {

log& calls() {
  static log l;
  return l;
}

namespace {
// The probe position is copied at call time, since the actor's words may change before the test
// looks at the entry.
probe_call seen(u32 a, u32 cell) { return {a, cell, actor_at(a)->probe_x, actor_at(a)->probe_y}; }
u32 t_handler(u32 a, u32 cell) {
  calls().handler.push_back(seen(a, cell));
  return calls().handler_answer(calls().handler.back());
}
u32 t_callback(u32 a, u32 cell) {
  calls().callback.push_back(seen(a, cell));
  return calls().callback_answer(calls().callback.back());
}
void pair(char h, u32 a, u32 b) {
  calls().pairs.push_back({h, a, b});
  if (calls().on_pair) calls().on_pair(calls().pairs.back());
}
u32 t_test_a(u32 a, u32 b) { return pair('A', a, b), 1; }
u32 t_test_b(u32 a, u32 b) { return pair('B', a, b), 1; }
void t_contact(u32 a, u32 record) {
  calls().contacts.push_back({a, guest_read<contact_record>(record)});
  if (calls().on_contact) calls().on_contact(a);
}
}  // namespace
RECOMP_CDECL(kHandler, t_handler);
RECOMP_CDECL(kCallback, t_callback);
RECOMP_CDECL(kTestA, t_test_a);
RECOMP_CDECL(kTestB, t_test_b);
RECOMP_CDECL(kContact, t_contact);

void CollisionTest::mask(u32 t, u32 bits) { collision_masks.set(t, bits); }

void CollisionTest::SetUp() {
  GameTest::SetUp();
  calls() = log{};
  // The width is read here, so a derived fixture that wants another map must set map_blocks_wide_
  // before calling this SetUp.
  world_ = std::make_unique<tov_test::tile_world>(map_blocks_wide_);
  collision_init();
}

void CollisionTest::TearDown() {
  world_.reset();
  // Replacing the log also drops hooks whose lambdas captured a finished test's values.
  calls() = log{};
  GameTest::TearDown();
}

}  // namespace collision_test

// The player's routines, recorded (the program links with --wrap for them).
extern "C" void __wrap__Z11player_hurtv() { ++collision_test::calls().hurts; }
// The wrapped name contains the mangled signature, so changing the routine's parameters means
// changing this name and the linker option with it.
extern "C" void __wrap__Z10player_diev() { ++collision_test::calls().deaths; }
extern "C" void __wrap__Z15player_push_outj(u32) { ++collision_test::calls().push_outs; }
extern "C" void __wrap__Z20player_enter_state78j(u32 a) { collision_test::calls().clings.push_back(a); }
extern "C" void __wrap__Z10crt_printfjSt16initializer_listIjE(u32 format, std::initializer_list<u32> args) {
  collision_test::calls().printed.push_back({reinterpret_cast<const char*>(guest_host(format)), args});
}
