// Map cell lookups and the tile probes.
#include "game/collision/tile_map.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "graphics/game_words.h"

namespace collision_test {
namespace {

// Cells with attribute 5 lead to the same recording handler for all four directions. The log keeps
// the calls in order, so the tests read off which points were probed, in which order, and where a
// pass ended.
class TileMap : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    world().entry(5, 0, kHandler, kHandler, kHandler, kHandler);
  }
  std::vector<i32> ys(const std::vector<probe_call>& v) {
    std::vector<i32> out;
    for (const probe_call& c : v) out.push_back(c.y);
    return out;
  }
  std::vector<i32> xs(const std::vector<probe_call>& v) {
    std::vector<i32> out;
    for (const probe_call& c : v) out.push_back(c.x);
    return out;
  }
};

TEST_F(TileMap, CellLookupChecksBoundsInOrder) {
  const u32 map = world().map(), groups = world().groups();
  world().cell(3, 2, 0, 9);
  const i32 w = fx(512), h = fx(512);
  struct row {
    i32 x, y;
    u32 expect;
  };
  const u32 first = rd32(groups);
  // The points 97 and 95 px fall into cell (3, 2) by whole tiles of 32 px.
  const u32 inside = map_cell_checked(map, groups, fx(3 * 32 + 1), fx(2 * 32 + 31));
  EXPECT_EQ(rd16(inside + 6), 9u);
  // Left and right are tested before above and below, so (-1, -1) gives the left cell and (w, -1)
  // the right one. The limits are exclusive: w - 1 is still inside, w is not.
  for (const row& c : {row{-1, 0, default_cell_left}, row{-1, -1, default_cell_left},
                       row{-1, h, default_cell_left}, row{w, -1, default_cell_right}, row{w - 1, 0, first},
                       row{0, -1, default_cell_above}, row{0, h, default_cell_below}, row{0, h - 1, first}})
    EXPECT_EQ(map_cell_checked(map, groups, c.x, c.y), c.expect) << std::hex << c.x << "," << c.y;
}

TEST_F(TileMap, EmptyBlockGivesTheFirstRecordOfGroupZero) {
  // The block words start at offset 44, two per row, so block (1, 1) is number 3. Each block spans
  // 256 px, which puts 300 inside it on both axes.
  wr32(world().map() + 44 + 4 * 3, 0);  // block (1, 1)
  EXPECT_EQ(map_cell_checked(world().map(), world().groups(), fx(300), fx(300)), rd32(world().groups()));
}

TEST_F(TileMap, HorizontalRowsFollowTheBoxHeight) {
  struct row {
    i32 height;
    std::vector<i32> offsets;  // px below y0
  };
  // Points start 8 px down and repeat every 32 px; one more follows 8 px above the bottom unless
  // it is already covered. 80 - 8 = 72 is, 90 - 8 = 82 is not, and height 10 adds 2, above the
  // first point.
  for (const row& c : {row{80, {8, 40, 72}}, row{90, {8, 40, 72, 82}}, row{16, {8}}, row{10, {8, 2}}}) {
    // This also drops the stored answers, so handler_answer has to be set again on each pass.
    calls() = log{};
    world().cell(3, 0, 0, 5).cell(3, 1, 0, 5).cell(3, 2, 0, 5).cell(3, 3, 0, 5);
    const u32 a = world().actor(90, 0, {world().frame({0, 0, 10, c.height})});
    probe_blocked_points = 0;
    calls().handler_answer = [](const probe_call&) { return 0u; };
    tile_probe_horizontal(level_record, a, kCallback);
    std::vector<i32> want;
    for (const i32 o : c.offsets) want.push_back(fx(o));
    // Leading (right) edge first, then the trailing one at x 90 (outside tile 3: no call).
    EXPECT_EQ(ys(calls().handler), want) << c.height;
    EXPECT_EQ(probe_points, c.offsets.size());
  }
}

TEST_F(TileMap, StandingStillProbesRightAndDown) {
  world().cell(1, 1, 0, 5);
  const u32 a = world().actor(40, 40, {world().frame({-8, -8, 8, 8})});
  calls().handler_answer = [](const probe_call&) { return 0u; };
  tile_probe_horizontal(level_record, a, 0);
  ASSERT_EQ(calls().handler.size(), 2u);
  EXPECT_EQ(calls().handler[0].x, fx(48)) << "right edge first";
  EXPECT_EQ(calls().handler[1].x, fx(32));
  // probe_x ends at the leading edge, 48, although the trailing edge at 32 was probed last.
  EXPECT_EQ(actor_at(a)->probe_x, fx(48));
  calls() = log{};
  calls().handler_answer = [](const probe_call&) { return 0u; };
  tile_probe_vertical(level_record, a, 0);
  ASSERT_EQ(calls().handler.size(), 2u);
  EXPECT_EQ(calls().handler[0].y, fx(32)) << "top (trailing) first";
  EXPECT_EQ(calls().handler[1].y, fx(48));
  EXPECT_EQ(actor_at(a)->probe_y, fx(48));
  // The vertical probe counts the points of both edges, whereas the horizontal one counts those of
  // the leading edge, as the row test above expects.
  EXPECT_EQ(probe_points, 2u);
}

TEST_F(TileMap, CallbackZeroEndsTheFirstPassOnly) {
  for (u32 cy = 0; cy < 4; ++cy) world().cell(3, cy, 0, 5).cell(2, cy, 0, 5);
  const u32 a = world().actor(70, 0, {world().frame({0, 0, 26, 80})});  // edges at 70 and 96
  probe_blocked_points = 0;
  calls().callback_answer = [](const probe_call&) { return 0u; };
  tile_probe_horizontal(level_record, a, kCallback);
  // One point of the leading edge, then all three of the trailing one.
  EXPECT_EQ(xs(calls().handler), (std::vector<i32>{fx(96), fx(70), fx(70), fx(70)}));
  EXPECT_EQ(calls().callback.size(), 4u);
  EXPECT_EQ(probe_points, 1u);
  EXPECT_EQ(probe_top_free, 0u) << "not set for the point that ended the pass";
  EXPECT_EQ(probe_hit, 0u);
}

TEST_F(TileMap, ProbeHitHoldsWhileTheFirstPassCallbackRuns) {
  world().cell(3, 0, 0, 5);
  const u32 a = world().actor(80, 0, {world().frame({0, 0, 20, 16})});
  probe_blocked_points = 0;
  std::vector<u32> hits;
  calls().callback_answer = [&](const probe_call&) {
    hits.push_back(probe_hit);
    return 1u;
  };
  tile_probe_horizontal(level_record, a, kCallback);
  // The value is captured inside the callback because it has to be 1 while that runs. The left
  // edge at 80 px lies in an empty cell, so there is just one call.
  EXPECT_EQ(hits, (std::vector<u32>{1}));
  EXPECT_EQ(probe_top_free, 1u);
  EXPECT_EQ(probe_wall_y, -1);
}

TEST_F(TileMap, NoFrameChangesOnlyTheResultWords) {
  const u32 a = world().actor(80, 0, {world().frame({0, 0, 20, 16})});
  actor_at(a)->anim = -1;
  actor_at(a)->probe_x = 123;
  probe_top_free = 1, probe_hit = 1, probe_wall_y = 5, probe_points = 9;
  tile_probe_horizontal(level_record, a, kCallback);
  EXPECT_EQ(probe_top_free, 0u);
  EXPECT_EQ(probe_hit, 0u);
  EXPECT_EQ(probe_wall_y, -1);
  EXPECT_EQ(probe_points, 0u);
  // The words are loaded with other values again to show the difference: the vertical probe clears
  // probe_points and leaves the hit and the wall line alone.
  probe_hit = 1, probe_wall_y = 5, probe_points = 9;
  tile_probe_vertical(level_record, a, kCallback);
  EXPECT_EQ(probe_points, 0u);
  EXPECT_EQ(probe_hit, 1u);
  EXPECT_EQ(probe_wall_y, 5);
  tile_probe_ahead(level_record, a, kCallback, 0);
  EXPECT_EQ(probe_hit, 1u);
  EXPECT_EQ(actor_at(a)->probe_x, 123);
  EXPECT_TRUE(calls().handler.empty());
}

TEST_F(TileMap, AttributesWithoutEntryOrHandlerCallNothing) {
  world().entry(6, 0, 0, 0, 0, 0);
  world().cell(1, 0, 0, 126).cell(1, 1, 0, 0xFFFF).cell(1, 2, 0, 6);
  const u32 a = world().actor(40, 0, {world().frame({-8, 0, 8, 80})});
  tile_probe_horizontal(level_record, a, kCallback);
  EXPECT_TRUE(calls().handler.empty());
  // Both edges, 32 and 48 px, cross the three cells, so the points are counted even where no
  // handler runs.
  EXPECT_EQ(probe_points, 3u);
}

TEST_F(TileMap, AheadProbesOnePointAndKeepsInsideALockedView) {
  world().cell(2, 1, 0, 5);
  const u32 a = world().actor(60, 40, {world().frame({-4, -8, 4, 8})});
  tile_probe_ahead(level_record, a, kCallback, fx(-2));
  ASSERT_EQ(calls().handler.size(), 1u);
  EXPECT_EQ(calls().handler[0].x, fx(64));
  // The last argument shifts the probed height from the actor's y: 40 - 2 = 38 px.
  EXPECT_EQ(calls().handler[0].y, fx(38));
  EXPECT_EQ(calls().callback.size(), 1u);
  EXPECT_EQ(probe_hit, 0u);
  EXPECT_EQ(actor_at(a)->x, fx(60)) << "lock off: never moved";

  // Moving left with the left edge 10 px inside a locked view: placed at 17 px.
  calls() = log{};
  camera_scroll_lock_x = 0x7FFFFFFF;
  camera_position_x = fx(200);
  const u32 b = world().actor(214, 300, {world().frame({-4, -8, 4, 8})});
  actor_at(b)->prev_x = fx(220);
  tile_probe_ahead(level_record, b, kCallback, 0);
  // The left edge goes to 200 + 17 = 217 px, and the origin lies 4 px to its right, at 221.
  EXPECT_EQ(actor_at(b)->x, fx(221));
  EXPECT_EQ(probe_hit, 1u);
  ASSERT_EQ(calls().callback.size(), 1u);
  // The view's edge is not a map cell, so the callback gets 0 in its place.
  EXPECT_EQ(calls().callback[0].cell, 0u);
}

}  // namespace
}  // namespace collision_test
