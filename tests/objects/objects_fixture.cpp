/*
 * Builds a fresh objects world once the base fixture is set up and drops it before the base is
 * torn down, so the world never outlives what it stands on.
 */
#include "objects_fixture.h"

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "runtime/recomp.h"

namespace objects_test {

std::vector<u32>& type_draws() {
  static std::vector<u32> log;
  return log;
}

namespace {
void t_type_draw(u32 a) { type_draws().push_back(a); }
}  // namespace
RECOMP_CDECL(kTypeDraw, t_type_draw);

void ObjectsTest::SetUp() {
  GameTest::SetUp();
  type_draws().clear();
  world_ = std::make_unique<tov_test::objects_world>();
}

void ObjectsTest::TearDown() {
  world_.reset();
  type_draws().clear();
  GameTest::TearDown();
}

std::vector<u32> ObjectsTest::members(u32 n) {
  std::vector<u32> out;
  const u32 end = actor_list_header(n) + 4;
  // A list ends at the address four past its header, not at null. Removed actors that are still
  // linked are returned too.
  for (u32 a = actor_lists.get(n).head; a != end && a != 0; a = actor_at(a)->next) out.push_back(a);
  return out;
}

std::vector<u32> ObjectsTest::of_type(i32 type) {
  std::vector<u32> out;
  for (u32 n = 0; n < kActorLists; ++n)
    for (const u32 a : members(n))
      if (actor_at(a)->type == type && (actor_at(a)->flags & kActorRemoved) == 0) out.push_back(a);
  return out;
}

}  // namespace objects_test
