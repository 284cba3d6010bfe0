/*
 * Test handlers append each call that reaches them to one shared log, then run the hook a test has
 * installed for updates or notifications. The log and hooks are function-local statics that
 * outlive a test, so SetUp empties them before building a new world, and TearDown drops the hooks
 * again because their captures may refer to a finished test.
 */
#include "actor_fixture.h"

#include "game/actors/tracks.h"
#include "runtime/recomp.h"

namespace actor_test {

std::vector<event>& events() {
  static std::vector<event> log;
  return log;
}
std::function<void(u32)>& on_update() {
  static std::function<void(u32)> f;
  return f;
}
std::function<void(u32, u32)>& on_notify() {
  static std::function<void(u32, u32)> f;
  return f;
}

namespace {
void t_notify(u32 a, u32 code) {
  events().push_back({"notify", a, code});
  if (on_notify()) on_notify()(a, code);
}
void t_update(u32 a) {
  events().push_back({"update", a, 0});
  if (on_update()) on_update()(a);
}
void t_draw(u32 a) { events().push_back({"draw", a, 0}); }
void t_key(u32 key, u32 track) {
  events().push_back({"key", key, track});
  wr32(key + 4, rd32(key + 4) | kKeySpawned);
}
}  // namespace
RECOMP_CDECL(kNotify, t_notify);
RECOMP_CDECL(kUpdate, t_update);
RECOMP_CDECL(kDraw, t_draw);
RECOMP_CDECL(kTrackHandler, t_key);

void ActorTest::SetUp() {
  GameTest::SetUp();
  events().clear();
  on_update() = {};
  on_notify() = {};
  world_ = std::make_unique<tov_test::actor_world>();
  tov_test::neighbour_log().clear();
}

void ActorTest::TearDown() {
  world_.reset();
  on_update() = {};
  on_notify() = {};
  GameTest::TearDown();
}

std::vector<u32> ActorTest::members(u32 n) {
  std::vector<u32> out;
  // A node whose first word is 0 ends the list and is left out. The cap of 200 stops the walk if
  // links form a loop.
  for (u32 node = head(n); rd32(node) != 0 && out.size() < 200; node = rd32(node)) out.push_back(node);
  return out;
}

std::vector<event> ActorTest::of(const std::string& what) {
  std::vector<event> out;
  for (const event& e : events())
    if (e.what == what) out.push_back(e);
  return out;
}

}  // namespace actor_test
