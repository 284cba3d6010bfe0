// The tile handlers: blocks, the player's walls, the sloped ceiling, kill and hurt tiles.
#include "game/collision/tile_handlers.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/collision/contact_words.h"
#include "game/collision/tile_map.h"
#include "game/player/player.h"

namespace collision_test {
namespace {

constexpr i32 kTx = fx(64), kTy = fx(96);  // the probed tile's origin

// Handlers are called directly with an actor and a cell record. They read the probed point from
// the actor's probe_x and probe_y, which at() sets independently of the actor's position, so the
// expected moves are differences from (100, 100) px.
class Handlers : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    world().shape(1, std::vector<u8>(32, 12));
    a_ = world().actor(100, 100, {world().frame({0, 0, 8, 8})});
    full_ = cell_record(0, 5);
    shaped_ = cell_record(1, 5);
  }
  u32 cell_record(u16 shape, u16 attribute) {
    // A record made by hand: the 16-bit shape sits at offset 2 and the attribute at offset 6.
    const u32 c = world().actors().alloc(16);
    wr16(c + 2, shape), wr16(c + 6, attribute);
    return c;
  }
  // Puts the probed point at (ox, oy) px inside the tile.
  void at(i32 ox, i32 oy) { actor_at(a_)->probe_x = kTx + fx(ox), actor_at(a_)->probe_y = kTy + fx(oy); }
  actor* r() { return actor_at(a_); }
  u32 a_ = 0, full_ = 0, shaped_ = 0;
};

TEST_F(Handlers, BlocksPushOutAndRecordTheirLine) {
  struct row {
    const char* name;
    u32 (*handler)(u32, u32);
    bool shaped;
    i32 ox, oy;
    u32 result;
    i32 dx, dy;
    u32 word;
    i32 line;
  };
  // The handler's name gives the actor's edge, not the tile's: the left-edge handler pushes right
  // by 32 - 5 = 27 px to the tile's far side. The right and full-floor handlers stop one 16.16
  // unit outside the tile. With height 12, blocking starts at 11 px, one above the line.
  const row rows[] = {
      {"left full", tile_block_left_edge, false, 5, 3, 1, fx(27), 0, kContactLeft, kTx + fx(32)},
      {"right full", tile_block_right_edge, false, 5, 3, 1, -(fx(5) + 1), 0, kContactRight, kTx - 1},
      {"top", tile_block_top_edge, true, 5, 3, 1, 0, fx(29), kContactCeiling, kTy + fx(32)},
      {"floor full", tile_block_bottom_edge, false, 5, 3, 1, 0, -(fx(3) + 1), kContactFloor, kTy - 1},
      {"floor h12 oy10", tile_block_bottom_edge, true, 5, 10, 0, 0, 0, kContactFloor, 0},
      {"floor h12 oy11", tile_block_bottom_edge, true, 5, 11, 1, 0, fx(1), kContactFloor, kTy + fx(12)},
      {"floor h12 oy12", tile_block_bottom_edge, true, 5, 12, 1, 0, 0, kContactFloor, kTy + fx(12)},
      {"left h12 oy10", tile_block_left_edge, true, 5, 10, 0, 0, 0, kContactLeft, 0},
      {"left h12 oy11", tile_block_left_edge, true, 5, 11, 1, fx(27), 0, kContactLeft, kTx + fx(32)},
  };
  for (const row& c : rows) {
    r()->x = fx(100), r()->y = fx(100);
    // Lines left by the row before would otherwise show up in the rows that expect 0.
    for (u32 w = 0; w < 4; ++w) set_contact_word(r(), w, 0);
    at(c.ox, c.oy);
    EXPECT_EQ(c.handler(a_, c.shaped ? shaped_ : full_), c.result) << c.name;
    EXPECT_EQ(r()->x, fx(100) + c.dx) << c.name;
    EXPECT_EQ(r()->y, fx(100) + c.dy) << c.name;
    EXPECT_EQ(contact_word(r(), c.word), c.line) << c.name;
  }
}

TEST_F(Handlers, PlayerWallsCountAndStopOneUnitShort) {
  at(5, 3);
  EXPECT_EQ(tile_block_left_edge_player(a_, full_), 1u);
  EXPECT_EQ(r()->x, fx(100 + 27)) << "not the player: the plain handler";
  EXPECT_EQ(probe_blocked_points, 0u);

  player_actor = a_;
  probe_blocked_points = 0, probe_wall_y = -1;
  r()->x = fx(100);
  set_contact_word(r(), kContactLeft, 0);
  EXPECT_EQ(tile_block_left_edge_player(a_, full_), 1u);
  // 0x1FFFFF is 32 px less one unit, so the player ends one unit short of where the plain handler
  // puts an actor, with the probed point still inside the tile.
  EXPECT_EQ(r()->x, fx(100) + 0x1FFFFF - fx(5));
  EXPECT_EQ(contact_word(r(), kContactLeft), kTx + 0x1FFFFF);
  EXPECT_EQ(probe_blocked_points, 1u);
  EXPECT_EQ(probe_wall_y, kTy);

  probe_wall_y = -1;
  r()->x = fx(100);
  // The death count is not reset in this test and must end at 1. A left line kept from the call
  // above would face the right line written next and could count as a squeeze.
  set_contact_word(r(), kContactLeft, 0);
  at(5, 11);
  EXPECT_EQ(tile_block_right_edge_player(a_, shaped_), 1u);
  EXPECT_EQ(r()->x, fx(95));
  EXPECT_EQ(contact_word(r(), kContactRight), kTx);
  EXPECT_EQ(probe_blocked_points, 2u);
  EXPECT_EQ(probe_wall_y, kTy + fx(11));

  r()->y = fx(100);
  set_contact_word(r(), kContactFloor, 0);
  at(5, 3);
  EXPECT_EQ(tile_block_bottom_edge_player(a_, full_), 1u);
  EXPECT_EQ(contact_word(r(), kContactFloor), kTy);
  EXPECT_EQ(tile_block_top_edge_player(a_, full_), 1u);
  EXPECT_EQ(contact_word(r(), kContactCeiling), kTy + 0x1FFFFF);
  EXPECT_EQ(calls().deaths, 1u) << "ceiling with a floor set: squeezed";
}

TEST_F(Handlers, SqueezeKillsOnlyThePlayer) {
  at(5, 3);
  set_contact_word(r(), kContactRight, fx(10));
  EXPECT_EQ(tile_block_left_edge(a_, full_), 1u);
  EXPECT_EQ(calls().deaths, 0u);
  player_actor = a_;
  // The return value is 1 both times, so the caller sees the same block; the death is what differs
  // once the actor is the player.
  EXPECT_EQ(tile_block_left_edge(a_, full_), 1u);
  EXPECT_EQ(calls().deaths, 1u);
}

TEST_F(Handlers, SlopedCeilingByClass) {
  struct row {
    u32 cls;
    i32 ox, oy;
    u32 result;
    i32 dy, line;
  };
  // At 20 px across, class 1 has its line at 20 px and class 2 at 31 - 20 = 11. Points on or above
  // the line are blocked and moved down to it: 15 gives 5 px. Classes 4 and 8 push these points to
  // the tile's bottom at 32, and 3, two class bits at once, does nothing.
  const row rows[] = {
      {1, 20, 25, 0, 0, 0},
      {1, 20, 20, 1, 0, kTy + fx(20)},
      {1, 20, 15, 1, fx(5), kTy + fx(20)},
      {2, 20, 11, 1, 0, kTy + fx(11)},
      {2, 20, 12, 0, 0, 0},
      {4, 20, 25, 1, fx(7), kTy + fx(32)},
      {8, 0, 0, 1, fx(32), kTy + fx(32)},
      {3, 0, 0, 0, 0, 0},
  };
  for (const row& c : rows) {
    // Every row probes full_, whose attribute is 5, so rewriting that one entry changes the class.
    world().entry(5, c.cls << 24, 0, 0, 0, 0);
    r()->y = fx(100);
    set_contact_word(r(), kContactCeiling, 0);
    at(c.ox, c.oy);
    EXPECT_EQ(tile_block_top_edge_sloped(a_, full_), c.result) << c.cls << " " << c.oy;
    EXPECT_EQ(r()->y, fx(100) + c.dy) << c.cls << " " << c.oy;
    EXPECT_EQ(contact_word(r(), kContactCeiling), c.line) << c.cls << " " << c.oy;
  }
  EXPECT_EQ(tile_block_top_edge_sloped(a_, cell_record(0, 126)), 0u);
}

TEST_F(Handlers, KillAndHurtTiles) {
  at(5, 15);
  EXPECT_EQ(tile_kill_lower_half(a_, full_), 0u);
  player_actor = a_;
  EXPECT_EQ(tile_kill_lower_half(a_, full_), 0u);
  EXPECT_EQ(calls().deaths, 0u);
  at(5, 16);
  EXPECT_EQ(tile_kill_lower_half(a_, full_), 1u);
  EXPECT_EQ(calls().deaths, 1u);
  EXPECT_EQ(r()->y, fx(100)) << "not moved";

  // The result and the effect are separate: 0 lets the actor pass though the kill still happens, 1
  // blocks as well. The counter runs on through the test, from 1 to 3 here.
  EXPECT_EQ(tile_kill_pass(a_, full_), 0u);
  EXPECT_EQ(tile_kill_block_top_edge(a_, full_), 1u);
  EXPECT_EQ(calls().deaths, 3u);
  // The kill block above left a ceiling line; without this reset the floor line of the hurt block
  // would face it and could add a squeeze death to the 3 expected at the end.
  set_contact_word(r(), kContactCeiling, 0);
  EXPECT_EQ(tile_hurt_pass(a_, full_), 0u);
  EXPECT_EQ(tile_hurt_block_bottom_edge(a_, full_), 1u);
  EXPECT_EQ(calls().hurts, 2u);
  EXPECT_EQ(tile_pass_through(a_, full_), 0u);
  EXPECT_EQ(tile_pass_non_player(a_, full_), 0u);

  player_actor = 0;
  EXPECT_EQ(tile_hurt_player(a_, full_), 0u);
  EXPECT_EQ(tile_kill_player(a_, full_), 0u);
  EXPECT_EQ(calls().hurts, 2u);
  EXPECT_EQ(calls().deaths, 3u);
}

}  // namespace
}  // namespace collision_test
