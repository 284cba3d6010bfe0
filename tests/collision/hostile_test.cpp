// Hostile level and sprite data against the tile map code: each case ends in its decided answer
// or its refusal line, never in a crash.
#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "graphics/game_words.h"
#include "support/actor_world.h"

namespace collision_test {
namespace {

using Hostile = CollisionTest;

TEST_F(Hostile, TileData) {
  // Attributes without an entry: passed without a call.
  world().entry(125, 0, kHandler, kHandler, kHandler, kHandler);
  world().cell(0, 0, 0, 126).cell(0, 1, 0, 0xFFFF).cell(0, 2, 0, 125);
  const u32 a = world().actor(16, 0, {world().frame({-8, 0, 8, 80})});
  tile_probe_horizontal(level_record, a, 0);
  EXPECT_EQ(calls().handler.size(), 2u) << "only the row in attribute 125, on both edges";

  // A box at the 32-bit limits gives a finite row on each edge.
  calls() = log{};
  calls().handler_answer = [](const probe_call&) { return 0u; };
  const u32 big = world().actor(0, 0, {world().frame({-32767, -32767, 32767, 32767})});
  tile_probe_horizontal(level_record, big, 0);
  EXPECT_EQ(probe_points, 2049u);
  tile_probe_vertical(level_record, big, 0);
  EXPECT_EQ(probe_points, 2 * 2049u);
}

// A level word naming no record with a map: every probed point is outside a map of no blocks,
// whose default cells answer.
TEST_F(Hostile, ProbesWithoutAMapReadTheOutsideCells) {
  const u32 a = world().actor(16, 0, {world().frame({-8, 0, 8, 80})});
  const u32 level = level_record;
  for (const u32 nothing : {0u, 0x70000000u}) {
    level_record = nothing;
    tile_probe_horizontal(nothing, a, 0);
    tile_probe_vertical(nothing, a, 0);
    EXPECT_TRUE(calls().handler.empty());
  }
  level_record = level;
}

TEST_F(Hostile, HitboxListWithoutEndIsRefused) {
  const u32 end = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize;
  const u32 list = end - 32;
  guest_fill(list, 0x11, 32);
  const u32 f = world().frame_with_list({0, 0, 8, 8}, list);
  EXPECT_EXIT(hitbox_count(f, list), testing::ExitedWithCode(10), "hitbox list .* leaves guest memory");
  wr32(list + 16, kHitboxListEnd);
  EXPECT_EQ(hitbox_count(f, list), 1u);
}

TEST_F(Hostile, ParentCycleIsRefused) {
  const u32 f = world().frame({0, 0, 8, 8});
  const u32 a = world().actor(0, 0, {f}), b = world().actor(0, 0, {f});
  actor_at(a)->parent = b, actor_at(b)->parent = a;
  placed_frame p{};
  EXPECT_EXIT(placed_frame_build(a, &p), testing::ExitedWithCode(10), "parent chain .*a cycle");
}

TEST_F(Hostile, HandlerNamingNoRoutineStopsWithTheTransferLine) {
  world().entry(7, 0, 0x00400123, 0x00400123, 0, 0);
  world().cell(1, 0, 0, 7);
  const u32 a = world().actor(40, 0, {world().frame({-8, 0, 8, 16})});
  EXPECT_DEATH(tile_probe_horizontal(level_record, a, 0), "unresolved guest transfer .* -> 0x00400123");
}

}  // namespace
}  // namespace collision_test
