#include "collision_fixture.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/player/player.h"
#include "runtime/recomp.h"

namespace collision_test {

log& calls() {
  static log l;
  return l;
}

namespace {
probe_call seen(u32 a, u32 cell) { return {a, cell, actor_at(a)->probe_x, actor_at(a)->probe_y}; }
u32 t_handler(u32 a, u32 cell) {
  calls().handler.push_back(seen(a, cell));
  return calls().handler_answer(calls().handler.back());
}
u32 t_callback(u32 a, u32 cell) {
  calls().callback.push_back(seen(a, cell));
  return calls().callback_answer(calls().callback.back());
}
}  // namespace
RECOMP_CDECL(kHandler, t_handler);
RECOMP_CDECL(kCallback, t_callback);

void CollisionTest::SetUp() {
  GameTest::SetUp();
  calls() = log{};
  world_ = std::make_unique<tov_test::tile_world>();
}

void CollisionTest::TearDown() {
  world_.reset();
  calls() = log{};
  GameTest::TearDown();
}

}  // namespace collision_test

// The player's routines, recorded: the collision tests link with --wrap for them.
extern "C" void __wrap__Z11player_hurtv() { ++collision_test::calls().hurts; }
extern "C" void __wrap__Z10player_diev() { ++collision_test::calls().deaths; }
