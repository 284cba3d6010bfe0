// The player on walls, ceilings and solid actors: the crawl in its sixteen poses, the crawl on
// a carrier, the corner moves, the surface actions and the tables that hostile data could push
// past their ends.
#include "game/player/wall.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/solid.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "player_fixture.h"
#include "runtime/recomp.h"
#include "wall_doubles.h"

namespace player_test {
namespace {

using tov_test::player_world;

// The flags value of a plain wall: the poses along one axis step on when it lies ahead, the
// diagonal ones enter state 62.
constexpr u32 kWall = 0xC0000000;
// Tiles are 32 px, so 200 lies 8 px into the tile that starts at 192; the expected positions below
// build on that.
constexpr i32 kX = px(200), kY = px(200);

// Runs the wall states with the map, the sensors and the carrier's frame answered by wall(). Each
// test starts with one player, a second actor to act as carrier, a surface that holds and an empty
// call log.
class Wall : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Reset comes first because it would clear the two settings that follow it.
    wall().reset();
    wall().active = true;
    real_family_states() = true;
    wall().cell = scratch(16);
    answer("player_stick_to_surface", 1);
    // Reads wall() when it is called, so a test can change or remove the box at any time. Without
    // a box it returns 0 and leaves the output untouched.
    placed_frame_answer() = [](u32, placed_frame* out) -> u32 {
      if (!wall().carrier_built) return 0;
      *out = wall().carrier_frame;
      return 1;
    };
    a = make_player(61);
    // The carrier only has to be a live actor: its box comes from carrier_frame, not from where it
    // stands.
    solid = actor_spawn(player_world::kPlayerType, 0, 0, player_common_set);
    // These live outside the fixture object, so they are cleared here rather than left as an
    // earlier test set them.
    player_carrier = 0;
    side_contact_actor = 0;
    side_contact_kind = 0;
    // The entry's snap switch does nothing and state 80's body does nothing, unless a test says.
    wr32(state61_snap_switch.words + 0, 0x4111E4);
    wr32(state61_snap_switch.words + 4, 0x4111DA);
    wr32(state61_snap_switch.words + 8, 0x4111EF);
    // One byte for each of poses 0 to 12, all choosing the third case word, the one that leaves x
    // alone.
    for (u32 o = 0; o < 13; ++o) wr8(state61_snap_switch.bytes + o, 2);
    wr32(state80_switch.words, 0x4118F2);
    calls().clear();
  }
  void TearDown() override {
    // Also turns the doubles off, so tests outside this fixture reach the real routines again.
    wall().reset();
    placed_frame_answer() = nullptr;
    PlayerTest::TearDown();
  }
  // The player at (200, 200) px in pose o, in state s, the pad holding `bytes`.
  void pose(u32 o, i32 s = 61, std::initializer_list<u32> bytes = {}) {
    actor* p = at(a);
    player_set_wall_pose(a, o);
    p->x = kX;
    p->y = kY;
    p->state = s;
    // Animation 50 with frame 2 serves as a mark: a test that still finds it knows the update did
    // not touch the animation.
    p->anim = 50;
    p->frame = 2;
    p->local0 = 0;
    // Pad bytes 0 to 3 are left, right, up and down. The buttons that comments here call 4, 5 and
    // 6 are bytes 19, 20 and 21, while button 8 is byte 8.
    player_world::pad_clear();
    for (u32 b : bytes) player_world::pad(b);
    // Replays the flag sequence from its start for the next case; the sequence itself stays, so a
    // test may set it once for several poses.
    wall().flag_calls = 0;
    calls().clear();
  }
  // Puts the player on `solid` with the given box. With frame 0 there is no profile, so both end
  // heights equal y0. The other frame fields become zero, so a test sets them after this call.
  void carrier(i32 x0, i32 x1, i32 y0, i32 y1, u32 frame = 0) {
    player_carrier = solid;
    wall().carrier_built = true;
    wall().carrier_frame = placed_frame{frame, 0, 0, 0, 0, 0, x0, x1, y0, y1};
  }
  u32 a = 0, solid = 0;
};

// --- the wall crawl
// Outcome of one crawl update: a state entered, a committed step (kMoved) or no move (kStill).
constexpr i32 kMoved = -1, kStill = -2;

// Runs 14 poses against 9 values of the first probe. Poses 6 and 10 are missing because they leave
// the crawl before probing; UprightPosesLeaveAtOnce covers them.
TEST_F(Wall, CrawlAnswersEveryPoseAndProbeValue) {
  // The column order of `out`. The last two values neither move the player nor enter a state in
  // any row.
  const u32 values[] = {0,          kWall,      0xC0008000, 0xC1000000, 0xC2000000,
                        0xC4000000, 0xC8000000, 0x80000000, 0x12345678};
  constexpr i32 M = kMoved, S = kStill;
  struct row {
    u32 o;
    u32 fwd;
    i32 dx, dy;  // the committed step in px
    // One outcome per entry of `values`. For pose 2, no flags ahead enters 68, a plain wall
    // commits the step, 0xC0008000 enters 66, 0xC1000000 enters 62, 0xC2000000 enters 64, and the
    // other four do nothing.
    i32 out[9];
  };
  // clang-format off
  const row rows[] = {
      {0, 2, 0, -5, {70, M, 66, S, 62, S, 64, S, S}},
      {1, 1, 5, -5, {64, 62, S, S, M, S, S, S, S}},
      {2, 1, 5, 0, {68, M, 66, 62, 64, S, S, S, S}},
      {3, 3, 5, 5, {64, 62, S, M, S, S, S, S, S}},
      {4, 3, 0, 5, {68, M, 66, 64, S, 62, S, S, S}},
      {5, 0, -5, 5, {64, 62, S, S, S, M, S, S, S}},
      {7, 2, -5, -5, {64, 62, S, S, S, S, M, S, S}},
      {8, 2, 0, -5, {70, M, 66, 62, S, 64, S, S, S}},
      {9, 2, 5, -5, {64, 62, S, S, S, M, S, S, S}},
      {11, 1, 5, 5, {64, 62, S, S, S, S, M, S, S}},
      {12, 3, 0, 5, {68, M, 66, S, 64, S, 62, S, S}},
      {13, 3, -5, 5, {64, 62, S, S, M, S, S, S, S}},
      {14, 0, -5, 0, {68, M, 66, 64, 62, S, S, S, S}},
      {15, 0, -5, -5, {64, 62, S, M, S, S, S, S, S}},
  };
  // clang-format on
  for (const row& r : rows) {
    for (u32 i = 0; i < 9; ++i) {
      pose(r.o, 61, {r.fwd});
      wall().flag_sequence = {values[i]};  // P1, then 0 everywhere (P2 not a wall)
      player_wall_move_update(a);
      const i32 want = r.out[i];
      const actor* p = at(a);
      // The two outcomes without a state are negative, so they can't be mistaken for a state
      // number, 0 included. After an entry the position belongs to the new state and is not
      // checked.
      if (want >= 0) {
        EXPECT_EQ(p->state, want) << "pose " << r.o << " value " << std::hex << values[i];
        continue;
      }
      EXPECT_EQ(p->state, 61) << "pose " << r.o << " value " << std::hex << values[i];
      const bool moved = want == kMoved;
      EXPECT_EQ(p->x, moved ? kX + px(r.dx) : kX) << "pose " << r.o << " value " << std::hex << values[i];
      EXPECT_EQ(p->y, moved ? kY + px(r.dy) : kY) << "pose " << r.o << " value " << std::hex << values[i];
      EXPECT_EQ(p->anim, moved ? 73 : 50) << "no move leaves the animation frozen";
    }
  }
}

// Covers what the pose table leaves out: the second probe, the shaped cell and, for the head-down
// pose, the floor.
TEST_F(Wall, SecondProbeAndEdgeAndFloorTests) {
  // A wall one pixel away from the surface walls the way off; at an edge it still turns.
  for (u32 first : {kWall, 0u}) {
    pose(0, 61, {2});
    wall().flag_sequence = {first, kWall};
    player_wall_move_update(a);
    EXPECT_EQ(at(a)->state, 66);
    // These fields hold the x and y modes state 66 was entered with. A turn at a tile wall passes
    // 1 and 1; a mount on a solid actor passes 2 for one axis and 0 for the other.
    EXPECT_EQ(at(a)->local4, 1);
    EXPECT_EQ(at(a)->local5, 1);
  }
  // Head down: a solid or clingable P2, or a shaped cell, stops at the edge.
  for (u32 second : {kWall, 0x80000000u}) {
    pose(4, 61, {3});
    wall().flag_sequence = {0, second};
    player_wall_move_update(a);
    EXPECT_EQ(at(a)->state, 61);
    EXPECT_EQ(at(a)->y, kY);
  }
  pose(4, 61, {3});
  // Both probes are empty here, so the shape alone can hold the player back. Without it the same
  // pose would enter 68.
  wall().flag_sequence = {0, 0};
  wall().shape = [](i32, i32) { return 5u; };
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 61);
  EXPECT_EQ(at(a)->y, kY);
  // The floor: P1 (y + 5 + 24 px = 229, 5 px into its tile) at or below the shape height - 1;
  // else the cell at the stepped y - 8 px (197, in the tile from 192), which meets the floor
  // while 1 <= 205 + 25 - h - 192 px < 16 px.
  struct floor_case {
    // Heights in px that the first and the second tile_shape_height call of the update get.
    i32 first_h, second_h;
    i32 state;
  };
  // First probe: 5 px into the tile meets height 6 (5 >= 6 - 1) but not 7. Second probe: the
  // distance is 38 - h, so 23 gives 15 and 33 gives 5, both floor, while 20 gives 18, and 38 gives
  // 0, both outside. A first height of 0 counts as no floor and leads to the second probe.
  for (const floor_case& c : std::vector<floor_case>{
           {6, 0, 66}, {7, 0, 61}, {0, 23, 66}, {0, 33, 66}, {0, 20, 61}, {0, 38, 61}, {0, 0, 61}}) {
    pose(4, 61, {3});
    wall().flag_sequence = {kWall};
    wall().shape = [](i32, i32) { return 5u; };
    // The double logs before it asks, so the count is 1 during the first call; pose() has emptied
    // the log for each case.
    wall().height = [&](u32, i32) {
      return count_of("tile_shape_height") == 1 ? px(c.first_h) : px(c.second_h);
    };
    player_wall_move_update(a);
    EXPECT_EQ(at(a)->state, c.state) << c.first_h << " " << c.second_h;
    if (c.state == 66) {
      EXPECT_EQ(count_of("player_step_to_ground"), 1u) << "the floor entry steps to the ground";
    }
    // Only a first height of 0 is sure to bring the second cell lookup. Its y is 200 + 5 - 8 =
    // 197, taken after the step and not from the old position.
    if (c.first_h == 0) {
      const auto cells = calls_of("map_cell");
      ASSERT_GE(cells.size(), 2u);
      EXPECT_EQ(static_cast<i32>(cells[0].args[2]), px(229));
      EXPECT_EQ(static_cast<i32>(cells[1].args[2]), px(197)) << "probed from the stepped position";
      EXPECT_EQ(static_cast<i32>(cells[1].args[1]), kX - px(1));
    }
  }
}

// Shows which input wins when several are held, and that a lost surface overrides a forward step.
TEST_F(Wall, CrawlButtonsAndStepSize) {
  wall().flag_sequence = {kWall};  // a wall ahead, none beside: each step commits
  // Forward and backward together: forward.
  pose(2, 61, {1, 0});
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->x, kX + px(5));
  // Pose 2 faces right, so left alone is backward and starts the turn, state 71.
  pose(2, 61, {0});
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 71);
  // Button 5 with 4: let go.
  pose(2, 61, {20, 19, 1});
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 77);
  // Button 4 wins over 6: both together attack (58), while 6 alone enters 72.
  pose(2, 61, {19, 21});
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 58);
  pose(2, 61, {21});
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 72);
  // A lost surface lets go.
  pose(2, 61, {1});
  // An answer stays until it is replaced, so it is set back to 1 before the next case.
  answer("player_stick_to_surface", 0);
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 77);
  answer("player_stick_to_surface", 1);
  // With button 8, 7 px; P1 24 px beyond the moved position.
  pose(2, 61, {1, 8});
  wall().flag_sequence = {kWall};
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->x, kX + px(7));
  // The first flags call is P1. Its x is 200 + 7 + 24 = 231, so it looks ahead of the stepped
  // position; y stays on the player's row.
  const auto probe = calls_of("map_tile_flags_masked").at(0).args;
  EXPECT_EQ(static_cast<i32>(probe[1]), kX + px(7 + 24));
  EXPECT_EQ(static_cast<i32>(probe[2]), kY);
}

// No pose() call comes between the updates of a run, so frames and counters carry over from one to
// the next.
TEST_F(Wall, CrawlAndRestAnimations) {
  pose(2, 61, {1});
  // A function, not a sequence, because nine updates probe here. Pose 2 moves along x, so a probe
  // ahead keeps y at kY and the one beside does not.
  wall().flags = [](i32, i32 y) { return y == kY ? kWall : 0u; };  // a wall ahead, none beside
  std::vector<i32> seen;
  for (u32 i = 0; i < 9; ++i) {
    // Cleared before each update, so 107 can only come from this one. It is expected from frame 8,
    // which the ninth update reaches.
    player_pending_sound = -1;
    player_wall_move_update(a);
    seen.push_back(at(a)->frame);
    EXPECT_EQ(player_pending_sound.get(), at(a)->frame > 7 ? 107 : -1);
  }
  // pose() left frame 2, but the first value is 0: changing the animation from 50 to 73 starts it
  // over.
  EXPECT_EQ(seen, (std::vector<i32>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "a frame per update, not wrapped";
  EXPECT_EQ(at(a)->anim, 73);
  pose(2, 61, {});
  seen.clear();
  for (u32 i = 0; i < 9; ++i) {
    player_wall_move_update(a);
    seen.push_back(at(a)->frame);
  }
  EXPECT_EQ(at(a)->anim, 88);
  // Updates 1 to 4 show frame 0, 5 to 8 frame 1, and the ninth frame 2.
  EXPECT_EQ(seen, (std::vector<i32>{0, 0, 0, 0, 1, 1, 1, 1, 2})) << "a frame per four updates";
}

// Pose 6 goes to state 0 and pose 10 to 30. The surface is reported lost, yet neither lets go into
// 77, and the zero count shows that the pose is decided before the surface is asked.
TEST_F(Wall, UprightPosesLeaveAtOnce) {
  for (auto [o, s] : {std::pair{6u, 0}, std::pair{10u, 30}}) {
    pose(o, 61, {});
    answer("player_stick_to_surface", 0);
    player_wall_move_update(a);
    EXPECT_EQ(at(a)->state, s);
    EXPECT_EQ(count_of("player_stick_to_surface"), 0u);
    answer("player_stick_to_surface", 1);
  }
}

// A solid actor is mounted only from the side the player moves towards: side 3 going up, 1 going
// right, 2 going left. With another side the crawl stays in 61.
TEST_F(Wall, SolidContactMountsOnTheSidesItFaces) {
  struct row {
    u32 o, fwd, side;
    i32 mode_x, mode_y;
    // The player ends 24 px off the face it met: 326 + 24 = 350 below the box, 100 - 24 = 76 left
    // of it, 300 + 24 = 324 right of it.
    i32 x, y;  // px after the mount and state 66's step
  };
  for (const row& r : std::vector<row>{{0, 2, 3, 0, 2, 200, 350},
                                       {8, 2, 3, 0, 2, 200, 350},
                                       {2, 1, 1, 2, 0, 76, 200},
                                       {14, 0, 2, 2, 0, 324, 200}}) {
    for (u32 side = 1; side <= 3; ++side) {
      pose(r.o, 61, {r.fwd});
      carrier(px(100), px(300), px(250), px(326));
      // carrier() has just set this; clearing it means the check below can pass only if the mount
      // itself takes the actor.
      player_carrier = 0;
      side_contact_actor = solid;
      side_contact_kind = side;
      wall().flag_sequence = {kWall};
      player_wall_move_update(a);
      if (side != r.side) {
        EXPECT_EQ(at(a)->state, 61) << r.o << " side " << side;
        continue;
      }
      EXPECT_EQ(at(a)->state, 66) << r.o;
      EXPECT_EQ(player_carrier.get(), solid);
      EXPECT_EQ(at(a)->local4, r.mode_x) << r.o;
      EXPECT_EQ(at(a)->local5, r.mode_y) << r.o;
      EXPECT_EQ(at(a)->x, px(r.x)) << r.o;
      EXPECT_EQ(at(a)->y, px(r.y)) << r.o;
    }
  }
  // No carrier frame: the mount leaves the state after the common start.
  pose(0, 61, {2});
  // The actor is touched on the right side but has no box, so the mount cannot go through. The
  // player stays in 61, and one common start has run.
  wall().carrier_built = false;
  side_contact_actor = solid;
  side_contact_kind = 3;
  player_wall_move_update(a);
  EXPECT_EQ(at(a)->state, 61);
  EXPECT_EQ(count_of("player_enter_state"), 1u);
}

// --- entry and the carrier
TEST_F(Wall, EntrySnapsAndTakesTheCarrier) {
  // Three snap actions by case bytes; poses 13-15 never snap.
  wr32(state61_snap_switch.words + 0, 0x4111E4);
  wr32(state61_snap_switch.words + 4, 0x4111DA);
  wr32(state61_snap_switch.words + 8, 0x4111EF);
  // Poses 13 and 15 get bytes 1 and 0, which would snap if they were used; their x must stay as it
  // was.
  for (u32 o = 0; o < 16; ++o) wr8(state61_snap_switch.bytes + o, static_cast<u8>(o % 3));
  // The added 0x8000 tells the cases apart. Case 0 drops it and lands on the tile's left edge, 192
  // px; case 1 moves to the tile's last pixel, 223, and keeps it; case 2 leaves x alone.
  const i32 x = px(205) + 0x8000;
  for (u32 o : {0u, 1u, 2u, 13u, 14u, 15u}) {
    pose(o, 0);
    at(a)->x = x;
    player_enter_state61(a);
    const i32 want = o > 12 ? x : o % 3 == 0 ? px(192) : o % 3 == 1 ? px(223) + 0x8000 : x;
    EXPECT_EQ(at(a)->x, want) << o;
    EXPECT_EQ(at(a)->state, 61);
    EXPECT_EQ(player_pending_sound.get(), 107);
  }
  // With a carrier, entering 61 goes straight on to 80, and each of the two runs the common start,
  // hence the count of 2.
  pose(2, 0);
  carrier(px(0), px(400), px(100), px(300));
  wr8(state80_switch.bytes + 2, 0);
  wr32(state80_switch.words, 0x4118F2);
  player_enter_state61(a);
  EXPECT_EQ(at(a)->state, 80);
  EXPECT_EQ(count_of("player_enter_state"), 2u) << "the common start twice";
  EXPECT_EQ(at(a)->anim, 73);
  EXPECT_EQ(at(a)->frame, 4);
}

// Runs the bodies of state 80 one by one. The pose is 2 in every row; the case word alone picks
// the body, so a body that steps up does so in a pose that faces right.
TEST_F(Wall, CarrierBodiesAsTable) {
  struct row {
    u32 body;
    std::vector<u32> bytes;
    u32 flags;
    i32 left, right;  // end heights (px) through a profile-less box: both box y0
    i32 state;        // or kMoved / kStill
    i32 x, y;         // after a commit
    bool carrier_kept;
  };
  // The box spans x 100-300, y0 = the L and R heights, y1 = 300.
  const std::vector<row> rows = {
      {0x4116B9, {2}, kWall, 100, 100, 66, 0, 0, false},
      {0x4116B9, {2}, 0, 171, 171, 70, 0, 0, true},  // L >= P.y (171 = 200 - 5 - 24)
      {0x4116B9, {2}, 0, 170, 170, kMoved, 200, 195, true},
      {0x41146E, {2}, 0, 172, 172, 70, 0, 0, false},  // P.y < R
      {0x41146E, {2}, 0, 171, 171, kMoved, 200, 195, true},
      {0x41146E, {3}, 0, 0, 0, 71, 0, 0, true},
      {0x4114F7, {1}, 0, 0, 0, kMoved, 205, 200, true},
      {0x4114F7, {1}, kWall, 0, 0, 66, 0, 0, false},
      {0x411872, {0}, 0, 0, 0, kMoved, 195, 200, true},
      {0x411576, {3}, 0, 0, 0, kMoved, 200, 205, true},
      {0x411746, {}, 0, 0, 0, kStill, 200, 200, true},
      {0x4116AB, {}, 0, 0, 0, 0, 0, 0, true},
      {0x411738, {}, 0, 0, 0, 30, 0, 0, true},
      {0x4118F2, {2}, 0, 0, 0, kStill, 200, 200, true},
      {0x4118EA, {}, 0, 0, 0, kStill, 200, 200, true},
      {0x4118DF, {}, 0, 0, 0, 71, 0, 0, true},
      {0x4119DB, {}, 0, 0, 0, 58, 0, 0, true},
      {0x4119EC, {}, 0, 0, 0, 77, 0, 0, true},
  };
  // The two upward bodies differ at a tie. The probe is at y 171: an end height of 171 sends
  // 0x4116B9 to state 70 while 0x41146E still steps, and 0x41146E goes to 70 from 172 on.
  for (const row& r : rows) {
    pose(2, 80, {});
    for (u32 b : r.bytes) player_world::pad(b);
    carrier(px(100), px(300), px(r.left), px(300));
    // Byte 0 for pose 2 selects the first case word, so writing that one word chooses the body.
    wr8(state80_switch.bytes + 2, 0);
    wr32(state80_switch.words, r.body);
    // A function gives every probe of the update the same flags, however many there are.
    wall().flags = [&](i32, i32) { return r.flags; };
    player_update_state80(a);
    const actor* p = at(a);
    if (r.state >= 0) {
      EXPECT_EQ(p->state, r.state) << std::hex << r.body;
    } else {
      EXPECT_EQ(p->state, 80) << std::hex << r.body;
      EXPECT_EQ(p->x, px(r.x)) << std::hex << r.body;
      EXPECT_EQ(p->y, px(r.y)) << std::hex << r.body;
      // A step plays 73 and rest without input plays 88. A body that does nothing leaves the mark
      // 50 from pose().
      EXPECT_EQ(p->anim, r.state == kMoved ? 73 : r.bytes.empty() ? 88 : 50) << std::hex << r.body;
    }
    // Turning against a wall into 66 drops the carrier, and so does the climb from 0x41146E; the
    // climb from 0x4116B9 keeps it.
    EXPECT_EQ(player_carrier.get() != 0, r.carrier_kept) << std::hex << r.body;
  }
  // Edges of the box: right past x1, left at x0, down past y1.
  for (auto [body, byte, x, y] : {std::tuple{0x4114F7u, 1u, 277, 200}, std::tuple{0x411872u, 0u, 129, 200},
                                  std::tuple{0x411576u, 3u, 200, 272}}) {
    pose(2, 80, {byte});
    at(a)->x = px(x);
    at(a)->y = px(y);
    carrier(px(100), px(300), px(0), px(300));
    // Pose 2's byte is still 0 from the loop above. The probe lies 5 + 24 px ahead: 277 + 29 = 306
    // is past 300, 129 - 29 = 100 meets x0, and 272 + 29 = 301 is past 300.
    wr32(state80_switch.words, body);
    player_update_state80(a);
    EXPECT_EQ(at(a)->state, 68) << std::hex << body;
  }
  // A removed carrier: the fall.
  pose(2, 80, {1});
  player_carrier = 0;
  // Forward is held, but without a carrier the update leaves for state 16 instead of stepping.
  player_update_state80(a);
  EXPECT_EQ(at(a)->state, 16);
}

// Entered at its own address, each body or tail of state 80 does what it does when the
// switch lands there, and nothing of the update before it.
TEST_F(Wall, CarrierInnerEntriesRunTheirPartOfTheUpdate) {
  struct row {
    u32 va;
    // -1 marks rows that enter another state, where animation, frame and position are not checked.
    i32 state, anim, frame;
  };
  for (const row& r : std::vector<row>{{0x4118DF, 71, -1, -1},
                                       {0x4118EA, 80, 88, 0},
                                       {0x4118F2, 80, 50, 2},
                                       {0x4119DB, 58, -1, -1},
                                       {0x4119EC, 77, -1, -1}}) {
    pose(2, 80, {1});
    carrier(px(100), px(300), px(100), px(300));
    // Calls the part by its address, skipping the start of the update. Forward is held, so a step
    // or a ride would show in the checks below.
    recomp_icall(r.va, {a});
    const actor* p = at(a);
    EXPECT_EQ(p->state, r.state) << std::hex << r.va;
    if (r.anim >= 0) {
      EXPECT_EQ(p->anim, r.anim) << std::hex << r.va;
      EXPECT_EQ(p->frame, r.frame) << std::hex << r.va;
      EXPECT_EQ(p->x, kX) << std::hex << r.va;
      EXPECT_EQ(p->y, kY) << std::hex << r.va;
      // The update's ride and surface check must not run for an inner entry, so both counts stay
      // 0.
      EXPECT_EQ(count_of("player_ride_platform"), 0u) << std::hex << r.va;
      EXPECT_EQ(count_of("player_stick_to_surface"), 0u) << std::hex << r.va;
    }
  }
}

// Checks which profile bytes give the carrier's left and right end heights, and when the box top
// stands in for them.
TEST_F(Wall, CarrierEdgeHeightsReadTheProfile) {
  const u32 frame = scratch(64), profile = scratch(32);
  wr32(frame, 2);
  // The layout read here: the frame holds the profile's address at 32; the profile holds its base
  // height at 4, its byte count at 8 and the bytes from 12 on.
  wr32(frame + 32, profile);
  wr32(profile + 4, px(10));
  const u8 bytes[] = {4, 9, 0};
  for (u32 i = 0; i < 3; ++i) wr8(profile + 12 + i, bytes[i]);
  // The left end uses the first byte and the right end the last one counted; flipping swaps them.
  // Byte 4 gives 40 + 10 + 3 = 53 and byte 9 gives 58. With count 3 the last byte is 0, so that
  // end is the box top, 30. A count of 0 or less gives 30 at both ends.
  struct row {
    i32 count;
    u32 flip;
    i32 left, right;
  };
  // y = 40 px, box top 30 px; height = y + base + (b - 1) px, a zero byte the box top.
  for (const row& r : std::vector<row>{{3, 0, 53, 30},
                                       {3, 1, 30, 53},
                                       {2, 0, 53, 58},
                                       {2, 1, 58, 53},
                                       {0, 0, 30, 30},
                                       {-1, 0, 30, 30},
                                       {-1, 1, 30, 30}}) {
    wr32(profile + 8, static_cast<u32>(r.count));
    carrier(px(0), px(100), px(30), px(60), frame);
    // carrier() has zeroed the height and the flip, so both are set after it in every pass.
    wall().carrier_frame.world_y = px(40);
    wall().carrier_frame.flip_x = r.flip;
    placed_frame out{};
    i32 left = 0, right = 0;
    EXPECT_EQ(carrier_edge_heights(0, &out, &left, &right), 1u);
    EXPECT_EQ(left, px(r.left)) << r.count << " " << r.flip;
    EXPECT_EQ(right, px(r.right)) << r.count << " " << r.flip;
  }
  // A profile pointer out of guest memory is no profile.
  wr32(profile + 8, 3);
  // The count is valid again, so the pointer alone can be why the box top, 30, comes back.
  wr32(frame + 32, 0xFFFFFFF8);
  placed_frame out{};
  i32 left = 0, right = 0;
  EXPECT_EQ(carrier_edge_heights(0, &out, &left, &right), 1u);
  EXPECT_EQ(left, px(30));
  // The box still exists here; having no carrier is enough for a result of 0.
  player_carrier = 0;
  EXPECT_EQ(carrier_edge_heights(0, &out, &left, &right), 0u);
}

TEST_F(Wall, PlaceOnCarrierModes) {
  struct row {
    // Bit 0 picks the right end, bit 4 the bottom. Both sit 31 px inside the box: 300 - 31 = 269
    // and 250 - 31 = 219. Mode 0x11 takes both.
    i32 mode;
    i32 x, y;
  };
  // Box 100-300 x 50-250, no profile: both end heights 50.
  for (const row& r : std::vector<row>{{0, 100, 50}, {1, 269, 50}, {0x10, 100, 219}, {0x11, 269, 219}}) {
    pose(0, 68);
    carrier(px(100), px(300), px(50), px(250));
    player_place_on_carrier(a, r.mode);
    EXPECT_EQ(at(a)->x, px(r.x)) << r.mode;
    EXPECT_EQ(at(a)->y, px(r.y)) << r.mode;
  }
  pose(0, 68);
  carrier(px(100), px(300), px(50), px(250));
  // An unknown mode moves nothing and prints one message, recognised by its format.
  player_place_on_carrier(a, -1);
  EXPECT_EQ(at(a)->x, kX);
  ASSERT_EQ(count_of("app_debug_printf"), 1u);
  EXPECT_EQ(calls_of("app_debug_printf")[0].args[0], player_carrier_format);
}

// --- corners
TEST_F(Wall, CornerStatesLastEightUpdates) {
  // The four corner states share one timing: the entry, seven updates that stay, and an eighth
  // that goes back to 61 in the pose the turn table names.
  for (auto [s, turn] : {std::pair{62, state62_tables.turn}, std::pair{64, state64_tables.turn},
                         std::pair{66, state66_tables.turn}, std::pair{68, state68_tables.turn}}) {
    pose(2, 61);
    // The turn table has one word per pose, so pose 2's is at 8; it is given pose 9, which must
    // show at the end.
    wr32(turn + 4 * 2, 9);
    void (*update)(u32) = s == 62   ? player_update_state62
                          : s == 64 ? player_update_state64
                          : s == 66 ? player_update_state66
                                    : player_update_state68;
    if (s == 62) player_enter_state62(a);
    if (s == 64) player_enter_state64(a);
    // Modes 0 and 0 give the entry nothing to place, so only the timing is under test.
    if (s == 66) player_enter_state66(a, 0, 0);
    if (s == 68) player_enter_state68(a);
    for (u32 i = 1; i < 8; ++i) {
      update(a);
      EXPECT_EQ(at(a)->state, s) << s << " update " << i;
    }
    EXPECT_EQ(at(a)->frame, 3);
    update(a);
    EXPECT_EQ(at(a)->state, 61) << s;
    EXPECT_EQ(orientation_index(a), 9u) << s;
  }
}

TEST_F(Wall, CornerStepsAndOffsetsComeFromTheTables) {
  // State 62 from pose 2: entry offsets (3, 4) into the tile, row x 1 and row y 2 of its steps.
  wr32(wall_entry_offsets + 16, px(3));
  // Offsets and step rows are x, y pairs of words, 8 bytes per pose, so pose 2 starts at 16. A row
  // of steps is five words, 20 bytes, and x and y name their rows separately.
  wr32(wall_entry_offsets + 20, px(4));
  wr32(state62_tables.step_index + 16, 1);
  wr32(state62_tables.step_index + 20, 2);
  for (u32 f = 0; f < 5; ++f) {
    wr32(state62_tables.steps + 20 * 1 + 4 * f, px(1));
    wr32(state62_tables.steps + 20 * 2 + 4 * f, px(-2));
  }
  wr32(state62_tables.turn + 8, 5);
  wr32(wall_exit_offsets + 40, px(7));
  wr32(wall_exit_offsets + 44, px(9));
  pose(2, 61);
  // The entry puts the player at its tile's corner plus the offsets and takes the first step at
  // once: 192 + 3 + 1 and 192 + 4 - 2.
  player_enter_state62(a);
  EXPECT_EQ(at(a)->x, px(192 + 3 + 1));
  EXPECT_EQ(at(a)->y, px(192 + 4 - 2));
  // Four more steps follow: x goes from 196 to 200 and y from 194 to 186. At the end the tile is
  // taken from there, 192 and 160, and the exit offsets of pose 5, at 40 and 44, are added.
  for (u32 i = 0; i < 8; ++i) player_update_state62(a);
  EXPECT_EQ(orientation_index(a), 5u);
  EXPECT_EQ(at(a)->x, px(192 + 7)) << "the new pose's exit offsets in its tile";
  EXPECT_EQ(at(a)->y, px(160 + 9)) << "moved up 8 px out of its tile first";
  // State 66 with modes (0, 0), and (2, 2) without a carrier: only its steps move it.
  for (u32 m : {0u, 2u}) {
    for (u32 f = 0; f < 5; ++f) wr32(state66_tables.steps + 20 * 0 + 4 * f, px(1));
    pose(2, 61);
    // The entry offset is 3 px, yet x ends at 200 + 5: with these modes and no carrier the offsets
    // are not applied, only five steps of 1 px.
    wr32(wall_entry_offsets + 16, px(3));
    player_enter_state66(a, m, m);
    for (u32 i = 0; i < 8; ++i) player_update_state66(a);
    EXPECT_EQ(at(a)->x, kX + px(5)) << m;
    EXPECT_EQ(at(a)->y, kY + px(5)) << m;
  }
  wr32(state80_switch.words, 0x4118F2);  // state 61 then hands over to 80 on the carrier
  // State 68 on a carrier: placed (mode 1: x1 - 31 px, the right end), then the offsets added.
  for (u32 o = 0; o < 16; ++o)
    wr32(state68_tables.step_index + 8 * o, 7), wr32(state68_tables.step_index + 8 * o + 4, 7);
  // Entry tables are read by the old pose, 2, and exit tables by the new one, 0, which the turn
  // table gives. That is why the entry words are at 8 and 16 and the exit words at 0.
  wr32(state68_entry_modes + 8, 1);
  wr32(state68_tables.turn + 8, 0);
  wr32(state68_exit_modes + 0, 0x10);
  wr32(wall_entry_offsets + 16, px(3));
  wr32(wall_entry_offsets + 20, px(4));
  wr32(wall_exit_offsets + 0, px(-5));
  wr32(wall_exit_offsets + 4, px(6));
  pose(2, 61);
  carrier(px(100), px(300), px(50), px(250));
  player_enter_state68(a);
  EXPECT_EQ(at(a)->x, px(269 + 3));
  EXPECT_EQ(at(a)->y, px(50 + 4));
  // Mode 0x10 places the player at the left end of the bottom, (100, 219), and the exit offsets -5
  // and 6 are added to that.
  for (u32 i = 0; i < 8; ++i) player_update_state68(a);
  EXPECT_EQ(at(a)->x, px(100 - 5));
  EXPECT_EQ(at(a)->y, px(219 + 6));
}

// Two updates share a frame in states 70 and 71, with the entry counting as the first; a climb
// thus lasts seven updates after its entry, a turn four.
TEST_F(Wall, ClimbAndTurnTakeFourFrames) {
  for (u32 f = 0; f < 5; ++f) wr32(state70_x_steps + 4 * f, px(2)), wr32(state70_y_steps + 4 * f, px(-3));
  pose(8, 61);
  carrier(px(100), px(300), px(50), px(250));
  player_enter_state70(a);
  std::vector<i32> frames{at(a)->frame};
  for (u32 i = 0; i < 6; ++i) {
    player_update_state70(a);
    frames.push_back(at(a)->frame);
  }
  EXPECT_EQ(frames, (std::vector<i32>{0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(at(a)->state, 70);
  // One step on entry and one at each of frames 1, 2 and 3: four steps of 2 px, not one per
  // update.
  EXPECT_EQ(at(a)->x, kX + px(2 * 4));
  player_update_state70(a);
  EXPECT_EQ(at(a)->state, 0);
  EXPECT_EQ(at(a)->support, solid) << "the carrier becomes its support";
  EXPECT_EQ(player_carrier.get(), 0u);
  pose(0, 61);  // facing left: the x steps turn over
  player_enter_state70(a);
  // Checked right after the entry, which already takes the first step.
  EXPECT_EQ(at(a)->x, kX - px(2));
  wr32(state71_turn + 4 * 3, 11);
  pose(3, 61);
  player_enter_state71(a);
  for (u32 i = 0; i < 3; ++i) {
    player_update_state71(a);
    EXPECT_EQ(at(a)->state, 71);
  }
  player_update_state71(a);
  EXPECT_EQ(at(a)->state, 61);
  EXPECT_EQ(orientation_index(a), 11u);
  pose(3, 61);
  player_enter_state71(a);
  // Button 5 during the turn lets go at once, without waiting for the turn to end.
  player_world::pad(20);
  player_update_state71(a);
  EXPECT_EQ(at(a)->state, 77);
}

// --- surface actions
TEST_F(Wall, AttackAndTailWhipOnTheSurface) {
  // Pose 2 points forward at code 3: backward within an eighth is 6, 7 or 8.
  wr32(state58_away_direction + 8, 3);
  // Eight directions count from 1 and wrap. The opposite of 3 is 7, with 6 and 8 beside it; code
  // 0, no direction, stays with state 58.
  for (u32 d = 0; d <= 8; ++d) {
    pose(2, 61);
    wr8(button_bytes + 32, static_cast<u8>(d));
    player_enter_state58(a);
    EXPECT_EQ(at(a)->state, d >= 6 ? 59 : 58) << d;
  }
  pose(2, 61);
  player_enter_state58(a);
  for (u32 i = 1; i < 12; ++i) player_update_state58(a);
  // The entry and eleven updates make twelve attack calls, so the entry attacks too. The
  // thirteenth update counted below includes the entry.
  EXPECT_EQ(count_of("player_attack"), 12u);
  EXPECT_EQ(at(a)->state, 58);
  player_update_state58(a);
  EXPECT_EQ(at(a)->state, 61) << "ends in the thirteenth update";
  struct row {
    std::vector<u32> bytes;
    bool item;
    i32 state;
  };
  // Holding 4 keeps the attack going whatever 5 or 6 say. Without it, 5 lets go and 6 enters 72,
  // but with an item held, 5 enters 60 instead.
  for (const row& r : std::vector<row>{{{19, 20}, false, 58},
                                       {{20}, false, 77},
                                       {{21}, false, 72},
                                       {{20}, true, 60},
                                       {{19, 21}, false, 58}}) {
    pose(2, 61);
    player_enter_state58(a);
    // Pressed after the entry, so only the update can answer them.
    for (u32 b : r.bytes) player_world::pad(b);
    player_held_item = r.item ? 0x999 : 0;
    player_update_state58(a);
    EXPECT_EQ(at(a)->state, r.state) << r.bytes.size() << r.item;
  }
  player_held_item = 0;
  // State 59: 4 with 6 goes on; 5 or 6 alone end it; with the tile ahead frame 1 jumps to 7.
  for (const row& r :
       std::vector<row>{{{19, 21}, false, 59}, {{20}, false, 77}, {{21}, false, 72}, {{21}, true, 60}}) {
    pose(2, 61);
    player_enter_state59(a);
    for (u32 b : r.bytes) player_world::pad(b);
    player_held_item = r.item ? 0x999 : 0;
    player_update_state59(a);
    EXPECT_EQ(at(a)->state, r.state);
  }
  player_held_item = 0;
  pose(2, 61);
  answer("player_faces_tile87", 1);
  player_enter_state59(a);
  std::vector<i32> frames;
  for (u32 i = 0; i < 4; ++i) {
    player_update_state59(a);
    frames.push_back(at(a)->frame);
  }
  // Frame 1 lasts its two updates, then 7 its two, and the fifth update ends the state.
  EXPECT_EQ(frames, (std::vector<i32>{1, 1, 7, 7}));
  player_update_state59(a);
  EXPECT_EQ(at(a)->state, 61);
}

TEST_F(Wall, TongueChoosesByPadAndGuardsTheSurface) {
  wr32(state58_away_direction + 8, 8);  // pose 2 forward: code 8
  struct row {
    u32 code;
    i32 state;
  };
  // Forward is 8, so the codes wrap: 7, 8 and 1 are forward (75), 3 to 5 backward (76). Sideways,
  // 2 and 6, or no direction stays in 72.
  for (const row& r :
       std::vector<row>{{0, 72}, {8, 75}, {1, 75}, {7, 75}, {3, 76}, {4, 76}, {5, 76}, {2, 72}, {6, 72}}) {
    pose(2, 61);
    wr8(button_bytes + 32, static_cast<u8>(r.code));
    player_enter_state72(a);
    EXPECT_EQ(at(a)->state, r.state) << r.code;
  }
  // The guard: a lost surface lets go first; 4 without 6 attacks; 4 with 6 goes on.
  for (i32 s : {72, 73, 74, 75, 76}) {
    // The state is set directly, without its entry. Button 4 is held and would attack, so reaching
    // 77 shows that the surface is checked before the pad.
    pose(2, s, {19});
    answer("player_stick_to_surface", 0);
    switch (s) {
      case 72:
        player_update_state72(a);
        break;
      case 73:
        player_update_state73(a);
        break;
      case 74:
        player_update_state74(a);
        break;
      case 75:
        player_update_state75(a);
        break;
      default:
        player_update_state76(a);
        break;
    }
    EXPECT_EQ(at(a)->state, 77) << s;
    answer("player_stick_to_surface", 1);
  }
  for (auto [bytes, state] : {std::pair{std::vector<u32>{19}, 58}, std::pair{std::vector<u32>{19, 21}, 74}}) {
    pose(2, 61);
    player_enter_state74(a);
    for (u32 b : bytes) player_world::pad(b);
    player_update_state74(a);
    EXPECT_EQ(at(a)->state, state);
  }
}

TEST_F(Wall, TongueHoldRepeatsAfterReleaseAndHold) {
  // Runs one cycle of state 73 with byte 6 held, letting go for the third update if asked. It
  // returns the frame if the state repeats, else the new state negated, so that the two can't be
  // confused.
  auto run73 = [&](bool release) {
    pose(2, 61, {6});
    // pose() clears only local0, so what the run before left in local3 is cleared here.
    at(a)->local3 = 0;
    player_enter_state73(a);
    for (u32 i = 0; i < 4; ++i) {
      player_world::pad(6, !(release && i == 2));
      player_update_state73(a);
    }
    player_world::pad(6);
    player_update_state73(a);  // the cycle's end
    return at(a)->state == 73 ? at(a)->frame : -at(a)->state;
  };
  EXPECT_EQ(run73(false), -74) << "held throughout: no repeat";
  EXPECT_EQ(run73(true), 3) << "released, then held: the cycle again";
}

// Here the entry counts as the first update: four more stay in 51 and the next hands over to 52.
// The hand-over doubles write only the state number, so states 52, 47 and 57 do not run.
TEST_F(Wall, TubeSpinStartAndStillStates) {
  pose(2, 50);
  player_enter_state51(a);
  for (u32 i = 2; i <= 5; ++i) {
    player_update_state51(a);
    EXPECT_EQ(at(a)->state, 51) << i;
  }
  player_update_state51(a);
  EXPECT_EQ(at(a)->state, 52) << "the sixth update";
  EXPECT_EQ(player_alt_draw_request.get(), 1u);
  // The entry reads the pad at once: 4 alone goes to 47 and 5 to 57, but 4 with 6 stays.
  pose(2, 50, {19, 21});
  player_enter_state51(a);
  EXPECT_EQ(at(a)->state, 51);
  pose(2, 50, {19});
  player_enter_state51(a);
  EXPECT_EQ(at(a)->state, 47);
  pose(2, 50, {20});
  player_enter_state51(a);
  EXPECT_EQ(at(a)->state, 57);
  pose(2, 12);
  player_enter_state79(a);
  EXPECT_EQ(at(a)->state, 79);
  // The mark from pose() is still there: entering 79 leaves the animation alone.
  EXPECT_EQ(at(a)->anim, 50);
  player_enter_state81(a);
  EXPECT_EQ(at(a)->state, 81);
  // The stub prints its message and leaves the state as it was.
  player_enter_stub(a);
  EXPECT_EQ(at(a)->state, 81);
  EXPECT_EQ(calls_of("app_debug_printf").at(0).args[0], player_stub_format);
  struct row {
    u32 byte;
    u32 angle;
  };
  // A full turn is 0x1000000, clockwise from up: right is a quarter, down a half, left three
  // quarters.
  for (const row& r : std::vector<row>{{2, 0}, {3, 0x800000}, {0, 0xC00000}, {1, 0x400000}}) {
    player_world::pad_clear();
    player_world::pad(r.byte);
    EXPECT_EQ(player_angle_from_pad(a), r.angle);
  }
  player_world::pad_clear();
  // Without a direction on the pad the actor's own angle comes back unchanged.
  at(a)->angle = 0x123456;
  EXPECT_EQ(player_angle_from_pad(a), 0x123456u);
}

// --- hostile tables
using WallDeath = Wall;
TEST_F(WallDeath, TablesNeverReadPastTheirEnds) {
  // This style starts the test program again for each death check, and the statement runs in that
  // child. What it writes there does not reach the checks that follow.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (u8 b : {9, 200}) {
    pose(2, 80, {});
    carrier(0, px(400), 0, px(400));
    wr8(state80_switch.bytes + 2, b);
    // The expected text names the table, so a crash from some other cause does not pass.
    EXPECT_DEATH(player_update_state80(a), "state80_switch: case byte") << int(b);
  }
  pose(2, 0);
  player_carrier = 0;
  wr8(state61_snap_switch.bytes + 2, 5);
  EXPECT_DEATH(player_enter_state61(a), "state61_snap_switch: case byte 5 of pose 2");
  // Put back to a valid case, so the checks that follow can stop only at their own table.
  wr8(state61_snap_switch.bytes + 2, 2);
  wr32(state61_snap_switch.words + 8, 0x4111EF);
  pose(2, 61);
  // The corner test above uses row 7; row 8 must be refused before its steps are read.
  wr32(state62_tables.step_index + 16, 8);
  EXPECT_DEATH(player_enter_state62(a), "names row 8");
  wr32(state62_tables.step_index + 16, 0);
  // Poses run from 0 to 15, so 16 is the first one out of range.
  wr32(state71_turn + 8, 16);
  EXPECT_DEATH(
      {
        player_enter_state71(a);
        for (u32 i = 0; i < 4; ++i) player_update_state71(a);
      },
      "gives pose 16");
}

// Only looks the addresses up and runs none of them, so it needs no player and no fixture.
TEST(WallDispatch, EntriesAreRegisteredAndInnerOnesStop) {
  for (u32 va :
       {0x411160u, 0x411A40u, 0x411380u, 0x4121B0u, 0x427D30u, 0x411B90u, 0x411A90u, 0x411D70u, 0x411C60u,
        0x411FF0u, 0x4120C0u, 0x411E40u, 0x4123C0u, 0x412290u, 0x4125B0u, 0x4124C0u, 0x412750u, 0x412630u,
        0x412960u, 0x412880u, 0x412AF0u, 0x412A50u, 0x412810u, 0x412840u, 0x411FD0u, 0x413050u, 0x412F40u,
        0x413170u, 0x4130A0u, 0x413350u, 0x413230u, 0x413470u, 0x4133A0u, 0x4135A0u, 0x4134B0u, 0x4136D0u,
        0x413600u, 0x411C40u, 0x411C50u, 0x411E20u, 0x411E30u, 0x412270u, 0x412280u, 0x4124A0u, 0x4124B0u,
        0x412800u, 0x412830u, 0x412860u, 0x412870u})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
}

using WallDispatchDeath = PlayerTest;
TEST_F(WallDispatchDeath, InnerEntriesStopLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // These addresses lie inside routines and cannot be entered on their own. The call must end with
  // its own message, so 0 is enough as the argument.
  for (u32 va : {0x428B13u, 0x428C14u, 0x413000u, 0x413042u})
    EXPECT_DEATH(recomp_icall(va, {0}), "entered in its middle") << std::hex << va;
}

}  // namespace
}  // namespace player_test
