// Hostile actor and sprite data against the registry, the hitbox tests and the solids: each
// case ends in its decided answer or its refusal line, never in a crash.
#include <gtest/gtest.h>

#include <climits>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/collision.h"
#include "game/collision/contact_words.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/solid.h"
#include "game/routine_addresses.h"
#include "support/actor_world.h"

namespace collision_test {
namespace {

using HostileActors = CollisionTest;

TEST_F(HostileActors, ClassesPastTheListsAreRefused) {
  const u32 f = world().frame({0, 0, 8, 8});
  for (u32 cls = 12; cls <= 15; ++cls) {
    const u32 a = world().actor(0, 0, {f});
    collision_register(a, 0, cls, kTestA);
    EXPECT_EQ(actor_at(a)->collision_node, 0u) << cls;
    // Shown only at filing: the node goes back to the pool.
    collision_register(a, 0, 1, kTestA);
    actor_at(a)->flags |= cls << 8;
    collision_pass();
    EXPECT_EQ(actor_at(a)->collision_node, 0u) << cls;
    EXPECT_EQ(collision_node_count, 0) << cls;
  }
  collision_test_class(12, 0);
  collision_test_class(0xFFFFFFFF, 0);
}

TEST_F(HostileActors, ProfilesAndSavedFrames) {
  for (u32 m = 0; m < 32; ++m) solid_side_table.set(m, (m & 1) != 0 ? 1 : 0);
  const u32 feet = world().frame({-4, -8, 4, 0});
  struct row {
    i32 count;
    bool saved_frame;
    i32 want_y, want_x;  // px
  };
  // Columns 0 .. 39 hold 6; a count of 0 or below is no profile (the box top); a huge count reads
  // only the columns under the partner. Without a saved frame the side case gives way to landing.
  const row rows[] = {
      {40, true, 106, 76},      {0, true, 100, 76},   {-1, true, 100, 76},
      {INT_MAX, true, 106, 76}, {40, false, 106, 78},
  };
  for (const row& r : rows) {
    const tov_test::profile_spec prof{-20, 0, r.count, std::vector<u8>(40, 6)};
    const u32 s = world().actor(100, 100, {world().frame({-20, 0, 20, 10}, {}, &prof)});
    actor_at(s)->contact = routine_address::solid_contact_step;
    if (!r.saved_frame) actor_at(s)->snapshot[kSnapshotAnim] = -1;
    // One rider on it, one pushing at its left side.
    const u32 rider = world().actor(100, r.want_y, {feet});
    actor_at(rider)->support = s;
    collision_hitbox_test(s, rider);
    EXPECT_EQ(actor_at(rider)->y, tov_test::fx(r.want_y)) << r.count;
    EXPECT_EQ(contact_word(actor_at(rider), kContactFloor), tov_test::fx(r.want_y)) << r.count;
    actor_at(s)->path_flags = kSolidSides;
    const u32 pusher = world().actor(78, 108, {feet});
    actor_at(pusher)->prev_x = tov_test::fx(70);
    collision_hitbox_test(s, pusher);
    // (The profile flag, bit 1 of the box's x0, moves the side by 2 units.)
    EXPECT_EQ(actor_at(pusher)->x >> 16, r.want_x) << r.count << " " << r.saved_frame;
  }
}

TEST_F(HostileActors, ProfileColumnsPastGuestMemoryAreRefused) {
  const u32 end = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize;
  const u32 prof = end - 12;
  wr32(prof, 0), wr32(prof + 4, 0), wr32(prof + 8, 0x7FFFFFFF);
  EXPECT_EQ(profile_height(prof, -1), 0u);
  EXPECT_EXIT(profile_height(prof, 0), testing::ExitedWithCode(10), "column 0 lies outside guest memory");
}

TEST_F(HostileActors, HitboxListWithoutEndInATestIsRefused) {
  const u32 end = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize;
  const u32 list = end - 32;
  guest_fill(list, 0x11, 32);
  const u32 a = world().actor(0, 0, {world().frame_with_list({0, 0, 8, 8}, list)});
  const u32 b = world().actor(0, 0, {world().frame({0, 0, 8, 8}, {{0, 0, 8, 8}})});
  EXPECT_EXIT(collision_hitbox_test(a, b), testing::ExitedWithCode(10), "hitbox list .* leaves guest memory");
}

TEST_F(HostileActors, HitboxListPastTheBoundIsRefused) {
  // A test walks pairs of two lists: 256 records stand, a longer run is refused, not walked.
  const u32 list = world().actors().alloc(16 * 300);
  for (u32 i = 0; i < 300; ++i) guest_write(list + 16 * i, hitbox_rect{0, 100, 8, 108});
  const u32 f = world().frame_with_list({0, 0, 8, 8}, list);
  const u32 a = world().actor(0, 0, {f}), b = world().actor(0, 0, {f});
  EXPECT_EXIT(collision_hitbox_test(a, b), testing::ExitedWithCode(10),
              "hitbox list .* holds more than 256 boxes");
  wr32(list + 16 * 256, kHitboxListEnd);
  EXPECT_EQ(hitbox_count(f, list), 256u);
}

}  // namespace
}  // namespace collision_test
