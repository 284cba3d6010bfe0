/*
 * Replaces the functions that the tested code calls with fakes that write their name and arguments
 * to one shared log, so a test can check order and arguments together. The fakes take their
 * answers from the object that fakes() returns, which tests change as they go. Draws reach the
 * same log through a hook set in SetUp. The log and the settings are reset before and after each
 * test, so nothing carries over.
 */
#include "movers_fixture.h"

#include "game/actors/actor.h"
#include "game/actors/pool.h"

namespace movers_test {

neighbours& fakes() {
  static neighbours n;
  return n;
}

std::vector<std::string> names(const std::vector<std::string>& only) {
  std::vector<std::string> out;
  for (const call& c : fakes().log) {
    bool keep = only.empty();
    for (const std::string& n : only) keep = keep || n == c.name;
    if (keep) out.push_back(c.name);
  }
  return out;
}

std::vector<call> calls(const std::string& name) {
  std::vector<call> out;
  for (const call& c : fakes().log)
    if (c.name == name) out.push_back(c);
  return out;
}

void MoversTest::SetUp() {
  GameTest::SetUp();
  fakes() = neighbours{};
  world_ = std::make_unique<tov_test::objects_world>();
  tov_test::objects_calls().on_draw = [](u32 a) { fakes().log.push_back({"draw", {a}}); };
}

void MoversTest::TearDown() {
  world_.reset();
  fakes() = neighbours{};
  GameTest::TearDown();
}

}  // namespace movers_test

// --- the neighbours, recorded
using movers_test::fakes;

namespace {
void record(const char* name, std::vector<u32> args) { fakes().log.push_back({name, std::move(args)}); }
}  // namespace

extern "C" {
u32 __wrap__Z17camera_cull_actorj(u32 a) {
  record("cull", {a});
  if (fakes().culled.count(a) == 0) return 0;
  // Sets the removed flag as well as returning 1, so later code sees the actor as gone.
  actor_at(a)->flags |= kActorRemoved;
  return 1;
}
u32 __wrap__Z19anim_script_executejjj(u32 a, u32 thread, u32 pc) {
  // The thread is logged as its offset in the actor, so tests can name it without an address.
  record("script", {a, thread - a, pc});
  return fakes().script_advance == 0 ? 0 : pc + fakes().script_advance;
}
void __wrap__Z16actor_path_glidej(u32 a) { record("glide", {a, static_cast<u32>(actor_at(a)->frame)}); }
void __wrap__Z12path_restartj(u32 a) { record("path_restart", {a}); }
void __wrap__Z18solid_contact_stepjj(u32 a, u32 c) { record("solid", {a, c}); }
void __wrap__Z19palette_cycle_actorj(u32 a) { record("palette_cycle", {a}); }
i32 __wrap__Z21actor_ground_distancejj(u32 level, u32 a) {
  record("ground_distance", {level, a});
  return fakes().ground_distance;
}
void __real__Z13actor_despawnj(u32 a);
void __wrap__Z13actor_despawnj(u32 a) {
  record("despawn", {a});
  // The real despawn runs after the logging, so flags and spawn keys change as in play.
  __real__Z13actor_despawnj(a);
}
void __wrap__Z24sprite_draw_actor_warpedjjjjjjjjjj(u32 a, u32 index, u32 ax, u32 ay, u32 bx, u32 by, u32 cx,
                                                   u32 cy, u32 dx, u32 dy) {
  record("warped", {a, index, ax, ay, bx, by, cx, cy, dx, dy});
}
u32 __wrap__Z18voice_poll_playingv() { return fakes().voice_idle; }
void __wrap__Z29actor_script_start_or_triggerjj(u32 a, u32 mode) { record("script_start", {a, mode}); }
}
