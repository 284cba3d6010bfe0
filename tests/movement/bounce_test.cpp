// The bounce tiles, the ground-ahead probe and its test.
#include "game/collision/bounce.h"

#include <gtest/gtest.h>

#include "game/actors/actor_words.h"
#include "game/collision/tile_handlers.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

// Gives each bounce table row values of its own, so that a result tells which table, row and field
// it came from.
class Bounce : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    world().actors().type(kCrumbleType, 3);
    for (u32 n = 0; n < kBounceRows; ++n) {
      // Row 2 has k = 3: the vertical table holds fx(3), fx(30), 300 and the horizontal one twice
      // that. Rows are 12 bytes apart, three 4-byte words.
      const i32 k = static_cast<i32>(n) + 1;
      guest_write(bounce_table_vertical + 12 * n, bounce_row{fx(k), fx(10 * k), 100 * k});
      guest_write(bounce_table_horizontal + 12 * n, bounce_row{fx(2 * k), fx(20 * k), 200 * k});
    }
    player_bounce_count = 0;
    a_ = player(100, 100);
    cell_ = world().actors().alloc(16);
    // The probe point differs from the position (100, 100) on both axes, so a crumble's
    // coordinates show which of the two each was taken from.
    at(a_)->probe_x = fx(96), at(a_)->probe_y = fx(104);
  }
  u32 a_ = 0, cell_ = 0;
};

TEST_F(Bounce, RowsCountUpAndStayAtThree) {
  // The row used by each of five bounces in turn: the count picks the row and then rises, but
  // stops at 3, so the last row repeats.
  const i32 rows[] = {0, 1, 2, 3, 3};
  for (const i32 n : rows) {
    const i32 k = n + 1;
    at(a_)->vx = 7;
    EXPECT_EQ(tile_bounce_bottom_edge(a_, cell_), 0u);
    EXPECT_EQ(at(a_)->vy, -fx(10 * k)) << "row " << n;
    EXPECT_EQ(at(a_)->vx, 7) << "the floor leaves x speed";
    EXPECT_EQ(static_cast<i32>(player_bump_value), 100 * k) << "row " << n;
  }
  EXPECT_EQ(player_bounce_count, 3u);
}

TEST_F(Bounce, EachEdgeThrowsAndCrumbles) {
  struct row {
    const char* name;
    u32 (*handler)(u32, u32);
    u32 slot;
    i32 spawn_x, spawn_y;
    i32 vx, vy, bump;
  };
  // Left and right read the horizontal table, top and bottom the vertical one. A side edge spawns
  // at the probe's x and the actor's y, the other two at the actor's x and the probe's y.
  const row rows[] = {
      {"left", tile_bounce_left_edge, 0, fx(96), fx(100), fx(2), fx(20), 200},
      {"right", tile_bounce_right_edge, 1, fx(96), fx(100), -fx(2), fx(20), 200},
      {"top", tile_bounce_top_edge, 2, fx(100), fx(104), fx(1), fx(10), -100},
      {"bottom", tile_bounce_bottom_edge, 3, fx(100), fx(104), 0, -fx(10), 100},
  };
  for (const row& c : rows) {
    // Puts the count back to 0 so that each edge reads row 0.
    player_bounce_count = 0;
    // The x speed must be cleared too: the bottom edge leaves it alone and would otherwise show
    // the fx(1) left by the top edge.
    at(a_)->x = fx(100), at(a_)->y = fx(100), at(a_)->vx = 0;
    at(a_)->probe_x = fx(96), at(a_)->probe_y = fx(104);
    c.handler(a_, cell_);
    EXPECT_EQ(at(a_)->vx, c.vx) << c.name;
    EXPECT_EQ(at(a_)->vy, c.vy) << c.name;
    EXPECT_EQ(static_cast<i32>(player_bump_value), c.bump) << c.name;
    const u32 crumble = crumble_slots.get(c.slot);
    ASSERT_NE(crumble, 0u) << c.name;
    EXPECT_EQ(at(crumble)->type, static_cast<i32>(kCrumbleType));
    EXPECT_EQ(at(crumble)->x, c.spawn_x) << c.name;
    EXPECT_EQ(at(crumble)->y, c.spawn_y) << c.name;
    EXPECT_EQ(at(crumble)->local3, static_cast<i32>(c.slot)) << c.name;
  }
  // Each edge keeps its crumble in its own slot, so none of these four bounces found an earlier
  // one to finish.
  EXPECT_EQ(count_of("tile_crumble_run"), 0u);
}

TEST_F(Bounce, ANewBounceFinishesOnlyALiveCrumble) {
  tile_bounce_bottom_edge(a_, cell_);
  const u32 first = crumble_slots.get(3);
  tile_bounce_bottom_edge(a_, cell_);
  ASSERT_EQ(count_of("tile_crumble_run"), 1u);
  EXPECT_EQ(calls_of("tile_crumble_run")[0].args[0], first);

  calls().clear();
  // The slot still holds the address, but the type no longer matches, so running the record would
  // act on an unrelated actor.
  at(crumble_slots.get(3))->type = 7;        // the record went to another actor
  world().actors().type(kCrumbleType, 0xF);  // and no new crumble can be made
  tile_bounce_bottom_edge(a_, cell_);
  EXPECT_EQ(count_of("tile_crumble_run"), 0u);
  EXPECT_EQ(crumble_slots.get(3), 0u) << "forgotten";
}

TEST_F(Bounce, AnEnemyIsBlockedAndSpawnsNothing) {
  const u32 enemy = world().actor(100, 100, {world().frame({-8, -16, 8, 0})});
  at(enemy)->probe_x = fx(96), at(enemy)->probe_y = fx(104);
  wr16(cell_ + 6, kSolid);
  // The plain solid handler runs first to give the expected result and height; y is then put back
  // so that the bounce handler starts from the same place.
  const u32 blocked = tile_block_bottom_edge(enemy, cell_);
  const i32 held = at(enemy)->y;
  // Makes sure the solid floor really moved the enemy, or the comparison below would prove
  // nothing.
  ASSERT_NE(held, fx(100));
  at(enemy)->y = fx(100);
  EXPECT_EQ(tile_bounce_bottom_edge(enemy, cell_), blocked);
  EXPECT_EQ(at(enemy)->y, held) << "held like a solid floor";
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(crumble_slots.get(s), 0u);
  EXPECT_EQ(player_bounce_count, 0u);
}

TEST_F(Bounce, ProbeSolidAtRestoresThePositionAfterAPush) {
  world().entry(5, 0x80000000u, routine_address::tile_block_left_edge, routine_address::tile_block_right_edge,
                0, 0);
  world().cell(5, 3, 0, 5);  // 160 .. 191 px
  const u32 e = world().actor(150, 120, {world().frame({-8, -16, 8, 0})});
  actor* r = at(e);
  // 11 and 22 are arbitrary marks that show whether the previous position is also put back.
  r->vx = fx(4), r->vy = 0, r->prev_x = 11, r->prev_y = 22;
  // The point lies in column 165 / 32 = 5 and row 110 / 32 = 3, the solid cell. Its handlers may
  // push the actor, yet only the hit flag may remain afterwards.
  tile_probe_solid_at(e, fx(165), fx(110));
  EXPECT_EQ(ground_ahead_hit, 1u);
  EXPECT_EQ(r->x, fx(150));
  EXPECT_EQ(r->y, fx(120));
  EXPECT_EQ(r->prev_x, 11);
  EXPECT_EQ(r->prev_y, 22);

  tile_probe_solid_at(e, fx(100), fx(110));
  EXPECT_EQ(ground_ahead_hit, 0u) << "not solid there";
  EXPECT_EQ(r->x, fx(150));
}

TEST_F(Bounce, GroundAheadTestsTheEarlyPointWhileTheTimerRuns) {
  world().entry(5, 0x80000000u, routine_address::tile_block_left_edge, routine_address::tile_block_right_edge,
                0, 0);
  ground_ahead_factor = 4;
  // 160 .. 223 px: the early point (198) and its leading edge (190) only.
  world().cell(5, 3, 0, 5), world().cell(6, 3, 0, 5);
  const u32 e = world().actor(150, 120, {world().frame({-8, -16, 8, 0})});
  // The early point is 150 - (-12 * 4) = 198, in column 6; its leading edge, 198 - 8 = 190, is in
  // column 5. The actor's own point, 150, is in the empty column 4.
  at(e)->vx = -fx(12), at(e)->vy = 0;
  at(e)->local2 = 0;
  EXPECT_EQ(tile_ground_ahead(e), 0u) << "timer 0: the own point only";
  at(e)->local2 = 2;
  EXPECT_EQ(tile_ground_ahead(e), 1u);
  // The test with the early point also counts the timer down by one.
  EXPECT_EQ(at(e)->local2, 1);
}

}  // namespace
}  // namespace movement_test
