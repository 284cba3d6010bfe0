// The player between air and surfaces: grabs and the tube entry, letting go and pushing off,
// the dive and the bounce, and the actions in the air.
#include <gtest/gtest.h>

#include "game/actors/pool.h"
#include "game/collision/tile_map.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "player_fixture.h"

namespace player_test {
namespace {

using tov_test::player_world;

// Sets up one player for tests that mostly enter a state directly, step it frame by frame and
// compare its fields with the recorded calls. Scripted answers stay in force until replaced or
// cleared, so their order within a test matters.
class AirSurfaces : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    a = make_player(13);
    player_health = 3;
    level_id = 9;
    at(a)->vx_limit = px(16);
    at(a)->vy_limit = px(14);
    // Drops the calls recorded during setup, so the counts in a test start from zero.
    calls().clear();
  }
  // The wall pose: 8 x facing right + eighths of a turn.
  void pose(u32 o) {
    at(a)->flags = (at(a)->flags & ~kActorFlipX) | (o >= 8 ? kActorFlipX : 0);
    // A whole turn is 0x1000000, so an eighth is 1 << 21. Pose 10 has the flip flag set and an
    // angle of 2 << 21, a quarter turn.
    at(a)->angle = static_cast<i32>((o & 7) << 21);
  }
  // Replaces the held set instead of adding to it. The values are indexes of pad bytes, and they
  // stay held until the next call.
  static void hold(const std::vector<u32>& bytes) {
    player_world::pad_clear();
    for (u32 b : bytes) player_world::pad(b);
  }
  // Runs one update and returns the state it ends in. Called without bytes it releases everything,
  // so a direction that must stay held has to be passed again for each frame.
  i32 frame(const std::vector<u32>& bytes = {}) {
    hold(bytes);
    player_update(a);
    return at(a)->state;
  }
  // Frames until the state changes (at most `limit`); the number of updates, the ENTER's counted.
  u32 updates_in(i32 s, const std::vector<u32>& bytes = {}, u32 limit = 40) {
    // Starts at 1 because entering a state already runs its first update: a state left on the
    // third frame after that counts 4. The limit turns a state that never ends into a wrong count
    // and not an endless loop.
    u32 n = 1;
    while (at(a)->state == s && n < limit) {
      frame(bytes);
      ++n;
    }
    return n;
  }
  // Fills both steps of the lookup: the byte at the pose picks a case, and the word at 4 * case
  // holds the routine's address. Poses with the same case share that word.
  void grab_case(u32 bytes, u32 jumps, u32 pose, u32 c, u32 target) {
    wr8(bytes + pose, static_cast<u8>(c));
    wr32(jumps + 4 * c, target);
  }
  // Supplies a held item as a plain block of guest memory; it is not spawned as an actor in the
  // pool.
  u32 item() {
    player_held_item = world().alloc(516);
    return player_held_item;
  }
  void push_off_row_at(u32 pose, u32 dirs, i32 turn, u32 vertical_first = 0) {
    // A row is three 32-bit words, hence the stride of 12 bytes per pose.
    guest_write(push_off_table + 12 * pose, push_off_row{dirs, turn, vertical_first});
  }
  u32 a = 0;
};

// --- grabs and the tube entry

TEST_F(AirSurfaces, WallGrabAlignsByItsCaseAndHandsOverOnTheFifthUpdate) {
  struct row {
    u32 target;
    bool carried;
    i32 want_x, want_y;  // px, from (100, 200) with the probe at (77, 150)
  };
  // On a 32 px grid the probe's 77 falls in 64..95 and its 150 in 128..159. The left wall puts x
  // on the last pixel, 95, the right wall on the first, 64, and the ceiling puts y at 159. Walls
  // also raise y by 32. With a carrier the snapping is dropped and just the walls' raise remains.
  const std::vector<row> rows{
      {kWallGrabLeftWall, false, 64 + 31, 168}, {kWallGrabCeiling, false, 100, 128 + 31},
      {kWallGrabRightWall, false, 64, 168},     {kWallGrabNone, false, 100, 200},
      {kWallGrabLeftWall, true, 100, 168},      {kWallGrabCeiling, true, 100, 200},
      {kWallGrabRightWall, true, 100, 168},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.target << " carried " << r.carried);
    pose(10);
    grab_case(wall_grab_case_bytes, wall_grab_case_jumps, 10, 2, r.target);
    player_carrier = r.carried ? world().alloc(516) : 0;
    at(a)->x = px(100);
    at(a)->y = px(200);
    at(a)->probe_x = px(77) + 0x1234;
    at(a)->probe_y = px(150) + 0x1234;
    player_enter_state55(a);
    EXPECT_EQ(at(a)->x >> 16, r.want_x);
    EXPECT_EQ(at(a)->y >> 16, r.want_y);
    EXPECT_EQ(at(a)->anim, 89);
    // Entering shows frame 1 and the next three updates show 2 to 4. The fifth changes the state,
    // so its frame isn't collected.
    std::vector<i32> f{at(a)->frame};
    while (at(a)->state == 55 && f.size() < 10) {
      frame();
      if (at(a)->state == 55) f.push_back(at(a)->frame);
    }
    EXPECT_EQ(f, (std::vector<i32>{1, 2, 3, 4}));
    EXPECT_EQ(at(a)->state, 61);
  }
  // Pose 15 is past the byte table: no alignment, whatever the bytes say.
  player_carrier = 0;
  pose(15);
  // Case 0 is pointed at the left wall routine, which would raise y by 32 px. An unchanged y
  // therefore shows that the lookup was skipped.
  grab_case(wall_grab_case_bytes, wall_grab_case_jumps, 15, 0, kWallGrabLeftWall);
  at(a)->y = px(200);
  player_enter_state55(a);
  EXPECT_EQ(at(a)->y, px(200));
}

TEST_F(AirSurfaces, TubeEntryRaisesExactly32PxAndSolidGrabRidesTheCarrier) {
  // The extra 5 is a fraction of a pixel. It must survive, so the raise is a plain subtraction and
  // doesn't snap to the grid.
  at(a)->y = px(200) + 5;
  player_enter_state56(a);
  EXPECT_EQ(at(a)->y, px(168) + 5);
  EXPECT_EQ(updates_in(56), 4u);
  EXPECT_EQ(at(a)->state, 46);
  EXPECT_EQ(at(a)->y, px(168) + 5) << "no move of its own";

  struct row {
    u32 pose, target;
    i32 dy;
  };
  // Pose 13 gets the same target that raises pose 3 by 32 px, yet its y must not change. The
  // modulo only spreads the poses over cases 0 to 2.
  for (const row& r : std::vector<row>{{3, kSolidGrabLowerA, -32},
                                       {11, kSolidGrabLowerB, -32},
                                       {12, kSolidGrabNone, 0},
                                       {13, kSolidGrabLowerA, 0}}) {
    SCOPED_TRACE(r.pose);
    pose(r.pose);
    grab_case(solid_grab_case_bytes, solid_grab_case_jumps, r.pose, r.pose % 3, r.target);
    at(a)->y = px(200);
    calls().clear();
    player_enter_state78(a);
    EXPECT_EQ(at(a)->y, px(200 + r.dy));
    EXPECT_EQ(updates_in(78), 5u);
    EXPECT_EQ(at(a)->state, 80);
    EXPECT_EQ(count_of("player_ride_platform"), 5u) << "every update";
  }
}

using AirSurfacesDeath = AirSurfaces;
TEST_F(AirSurfacesDeath, GrabCasesPastTheirJumpTablesStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The wall grab is refused at case 4, the solid grab already at case 3. The message names case
  // and pose, so a bad table byte can be traced.
  for (const u32 c : {4u, 255u}) {
    pose(9);
    wr8(wall_grab_case_bytes + 9, static_cast<u8>(c));
    EXPECT_DEATH(player_enter_state55(a), "wall grab case " + std::to_string(c) + " of pose 9");
  }
  pose(2);
  wr8(solid_grab_case_bytes + 2, 3);
  EXPECT_DEATH(player_enter_state78(a), "solid grab case 3 of pose 2");
  // A jump to code the game has no routine for goes to the runtime's resolution.
  grab_case(solid_grab_case_bytes, solid_grab_case_jumps, 2, 1, 0x414300);
  EXPECT_DEATH(player_enter_state78(a), "unresolved guest transfer");
}

// --- letting go and pushing off

TEST_F(AirSurfaces, LetGoDropsBySpeedAndEndsInTheTumble32PxLower) {
  struct row {
    std::vector<u32> bytes;
    bool boost;
    i32 vx, vy;
  };
  // Of opposing bytes, 0 wins over 1 and 2 over 3, as the row with all four shows. The power-up
  // multiplies the speeds by one and a half: 4 and 8 px become 0x60000 and 0xC0000, and the plain
  // drop of 2 px becomes 0x30000.
  for (const row& r : std::vector<row>{{{}, false, 0, px(2)},
                                       {{0, 2}, false, px(-4), px(8)},
                                       {{1, 3}, false, px(4), px(4)},
                                       {{0, 1, 2, 3}, false, px(-4), px(8)},
                                       {{1, 2}, true, 0x60000, 0xC0000},
                                       {{}, true, 0, 0x30000}}) {
    player_trail_powerup = r.boost;
    hold(r.bytes);
    player_world::pad(20);
    player_enter_state57(a);
    EXPECT_EQ(at(a)->local4, r.vx);
    EXPECT_EQ(at(a)->local5, r.vy);
    EXPECT_EQ(at(a)->ground_distance, px(-32));
    EXPECT_EQ(player_ground_offset, px(-32));
    EXPECT_EQ(guest_read<u8>(button_bytes + 20), 0) << "button 5's press is used up";
  }
  player_trail_powerup = 0;
  // Keeps the ground from ending the drop, so its own length can be measured.
  answer("player_follow_ground", 0);
  hold({});
  at(a)->y = px(200);
  player_enter_state57(a);
  const i32 y1 = at(a)->y;
  frame();
  const i32 y2 = at(a)->y;
  // The step is the 2 px launch speed plus 0x14000, or 1.25 px, of gravity. If the speed were not
  // put back, gravity would add up from one update to the next.
  EXPECT_EQ(y2 - y1, px(2) + 0x14000) << "the launch speed is put back every update";
  // Stops the tumble, which runs in the same frame, from moving the player as well; otherwise the
  // difference below would not be exactly 32 px.
  answer("player_move_vertical", 1);  // the tumble's own move
  EXPECT_EQ(frame(), 16);
  EXPECT_EQ(at(a)->y, y2 + px(32)) << "the third update ends 32 px lower";
  // A wall grab takes it where it is.
  at(a)->y = px(200);
  player_enter_state57(a);
  answer("player_try_wall_grab", 1);
  const i32 y = at(a)->y;
  frame();
  EXPECT_EQ(at(a)->y, y);
}

TEST_F(AirSurfaces, PushOffRowsSetTheLaunch) {
  struct row {
    u32 dirs;
    std::vector<u32> bytes;
    i32 vx, vy;
  };
  // A sideways row launches at 1 px, or at 10 px with the pad held that way, which also raises the
  // vertical speed from 8 to 16 px up or 10 px down. Holding the other way leaves 1 and 8. The
  // by-pad flag gives 16 px up with byte 2 held, and also together with the plain up flag. With
  // both sides set, byte 0 still earns the 10 px, but the launch goes right.
  const std::vector<row> rows{
      {kPushOffLeft, {}, px(-1), 0},
      {kPushOffRight, {}, px(1), 0},
      {kPushOffUp, {}, 0, px(-8)},
      {kPushOffDown, {}, 0, px(8)},
      {kPushOffLeft | kPushOffUp, {0}, px(-10), px(-16)},
      {kPushOffRight | kPushOffDown, {1}, px(10), px(10)},
      {kPushOffRight | kPushOffUp, {0}, px(1), px(-8)},
      {kPushOffLeft | kPushOffUpByPad, {2}, px(-1), px(-16)},
      {kPushOffRight | kPushOffUp | kPushOffUpByPad, {}, px(1), px(-16)},
      {kPushOffLeft | kPushOffRight, {0}, px(10), 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.dirs);
    pose(5);
    push_off_row_at(5, r.dirs, 0);
    // Any nonzero value will do: the launch has to clear the carrier.
    player_carrier = 7;
    calls().clear();
    hold(r.bytes);
    player_enter_state77(a);
    EXPECT_EQ(at(a)->state, 77);
    EXPECT_EQ(at(a)->local4, r.vx);
    EXPECT_EQ(at(a)->local5, r.vy);
    EXPECT_EQ(player_carrier, 0u);
    EXPECT_EQ(calls_of("voice_play").at(0).args[0], 12u);
    EXPECT_EQ(count_of("player_move_horizontal") + count_of("player_move_vertical"), 0u)
        << "no move in the first update";
  }
  // An angle past a whole turn counts within it.
  push_off_row_at(2, kPushOffDown, 0);
  at(a)->flags &= ~kActorFlipX;
  // One whole turn plus two eighths, with the flip flag clear, must still pick the row of pose 2.
  at(a)->angle = 0x1000000 + (2 << 21);
  hold({});
  player_enter_state77(a);
  EXPECT_EQ(at(a)->local5, px(8));
  player_trail_powerup = 1;
  pose(5);
  push_off_row_at(5, kPushOffLeft | kPushOffUp, 0);
  hold({0});
  player_enter_state77(a);
  // The power-up gives half as much again: 10 px becomes 15 (0xF0000) and 16 px becomes 24
  // (0x180000).
  EXPECT_EQ(at(a)->local4, -0xF0000);
  EXPECT_EQ(at(a)->local5, -0x180000);
}

TEST_F(AirSurfaces, PushOffTurnsMovesAndEndsInTheFourthUpdate) {
  answer("player_follow_ground", 0);
  struct row {
    i32 turn;
    std::vector<i32> angles;  // after each update, in 1/256 turns
  };
  // Each update turns by an eighth of the row's value, rounded down. 16 gives 2 steps, 4 gives
  // none, and -4 gives -1, which wraps from 0 to 255.
  for (const row& r : std::vector<row>{{4, {0, 0, 0}}, {-4, {255, 254, 253}}, {16, {2, 4, 6}}}) {
    SCOPED_TRACE(r.turn);
    pose(0);
    push_off_row_at(0, kPushOffRight | kPushOffUp, r.turn, 1);
    at(a)->y = px(200);
    hold({});
    player_enter_state77(a);
    std::vector<i32> angles{at(a)->angle >> 16};
    EXPECT_EQ(at(a)->y, px(200));
    frame();
    angles.push_back(at(a)->angle >> 16);
    const i32 y = at(a)->y;
    // The second update is the first that moves: 8 px up, less 0x14000 of gravity.
    EXPECT_EQ(y, px(200) - px(8) + 0x14000);
    frame();
    angles.push_back(at(a)->angle >> 16);
    const i32 y3 = at(a)->y;
    answer("player_move_vertical", 1);  // the tumble's own move
    EXPECT_EQ(frame(), 16);
    // Set back at once, or the next row's push-off could not move vertically.
    answer("player_move_vertical", 0);
    EXPECT_EQ(at(a)->y, y3 + px(16)) << "the fourth update ends 16 px lower";
    EXPECT_EQ(angles, r.angles);
    EXPECT_EQ(player_ground_offset, px(-2));
  }
  // Vertical first: the vertical pair before the horizontal one.
  pose(0);
  hold({});
  // Relies on the row the loop left for pose 0, whose last field asks for vertical first.
  player_enter_state77(a);
  calls().clear();
  frame();
  std::vector<std::string> order;
  for (const call& c : calls())
    if (c.name == "player_move_vertical" || c.name == "player_move_horizontal") order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"player_move_vertical", "player_move_horizontal"}));
}

TEST_F(AirSurfaces, PushOffBeforeTile87IsRefusedWhileThePlayerSticks) {
  for (const u32 faces : {0u, 1u})
    for (const u32 sticks : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << faces << sticks);
      answer("player_faces_tile87", faces);
      answer("player_stick_to_surface", sticks);
      // Preset to another state, so that a refused push-off can be told from an accepted one: it
      // must leave 72 in place.
      at(a)->state = 72;
      calls().clear();
      player_enter_state77(a);
      EXPECT_EQ(at(a)->state, faces && sticks ? 72 : 77);
      EXPECT_EQ(count_of("player_enter_state"), 1u) << "the common start runs first";
    }
}

// --- the dive and the bounce

TEST_F(AirSurfaces, DiveFramesByFallSpeedAndItsRelease) {
  // The limits are exclusive: exactly 2 px still shows frame 0, and one unit more, 1/65536 px,
  // shows frame 1. Above 5 px it is frame 2.
  for (const auto& [vy, f] : std::vector<std::pair<i32, i32>>{{px(2), 0}, {px(2) + 1, 1}, {px(5) + 1, 2}}) {
    at(a)->vy = vy;
    hold({3});
    answer("player_move_vertical", 1);
    player_enter_state4(a);
    EXPECT_EQ(at(a)->frame, f) << vy;
    EXPECT_EQ(at(a)->anim, 46);
  }
  calls().clear();
  // No bytes are held here, and releasing byte 3 ends the dive at the start of the update, before
  // its moves and grabs.
  EXPECT_EQ(frame({}), 13);
  EXPECT_EQ(at(a)->anim, 39);
  EXPECT_EQ(at(a)->frame, 4);
  EXPECT_EQ(
      count_of("player_try_state56") + count_of("player_move_horizontal") + count_of("player_try_wall_grab"),
      0u)
      << "nothing else of the dive";
}

TEST_F(AirSurfaces, DiveMapTriggerBouncesBeforeWaterAndBump) {
  hold({3});
  player_enter_state4(a);
  // Trigger and bump are both answered yes, so the state reached and the missing calls show which
  // one is looked at first.
  answer("player_touch_map_items", 1);
  answer("player_bump_react", 1);
  calls().clear();
  EXPECT_EQ(frame({3}), 3);
  EXPECT_EQ(count_of("player_water_transition"), 0u);
  EXPECT_EQ(count_of("player_bump_react"), 0u);
  EXPECT_EQ(count_of("tile_probe_vertical"), 1u) << "the vertical probe still runs";
  // Landing from a dive without a trigger goes to the landing state.
  answer("player_touch_map_items", 0);
  answer("player_bump_react", 0);
  answer("player_follow_ground", 1);
  hold({3});
  player_enter_state4(a);
  EXPECT_EQ(at(a)->state, 29) << "42 stands, and standing with down held crouches";
}

TEST_F(AirSurfaces, BounceImpactLastsTwelveUpdatesThenRises) {
  for (const bool off_actor : {false, true}) {
    SCOPED_TRACE(off_actor);
    player_bounce_flag = off_actor;
    // Preset so that the 105 checked below must be queued by this entry and not left over from the
    // first pass.
    player_pending_sound = -1;
    at(a)->flags |= kActorFlipX;
    calls().clear();
    hold({});
    player_enter_state3(a);
    EXPECT_EQ(player_landed_flag, 1u);
    const auto puffs = calls_of("effect_spawn_puff");
    ASSERT_EQ(puffs.size(), 2u);
    // The first puff takes the player's flip and the second the opposite one, so they face away
    // from each other.
    EXPECT_EQ(puffs[0].args[2], kActorFlipX);
    EXPECT_EQ(puffs[1].args[2], 0u);
    EXPECT_EQ(calls_of("player_play_voice").at(0).args[0], 20u);
    EXPECT_EQ(player_pending_sound, 105);
    EXPECT_EQ(updates_in(3), 12u);
    EXPECT_EQ(at(a)->state, 5);
    EXPECT_EQ(player_bounce_flag, 0u);
    // When bouncing off an actor only the entry steps to the ground; otherwise each of the twelve
    // updates does.
    EXPECT_EQ(count_of("player_step_to_ground"), off_actor ? 1u : 12u) << "the ENTER steps always";
  }
}

TEST_F(AirSurfaces, BounceRiseSpeedHoldAndSupport) {
  answer("player_move_vertical", 1);  // speeds only
  struct row {
    std::vector<u32> bytes;
    i32 vy;
  };
  // The high bounce of 14 px needs bytes 2 and 5 together. Either one alone gives the low bounce
  // of 10 px.
  for (const row& r : std::vector<row>{{{2, 5}, px(-14)}, {{2}, px(-10)}, {{5}, px(-10)}}) {
    hold(r.bytes);
    player_enter_state5(a);
    EXPECT_EQ(at(a)->local1, r.vy);
    EXPECT_EQ(at(a)->vy, r.vy);
    EXPECT_EQ(at(a)->frame, r.vy == px(-14) ? 9 : 10);
  }
}

TEST_F(AirSurfaces, BounceRiseHoldsFiveUpdatesInheritsSupportOnceAndFalls) {
  // A support word naming bytes that are no actor of the pool (a script may write it) gives no
  // motion: the rise starts as without a support, and the word is cleared.
  std::vector<i32> vx;
  for (const u32 s : {0u, world().alloc(516)}) {
    // The two positions differ by 3 px, which would show up in vx if the block were taken for an
    // actor.
    if (s != 0) actor_at(s)->x = px(50), actor_at(s)->prev_x = px(47);
    at(a)->support = s;
    at(a)->vx = 0;
    hold({2, 5});
    player_enter_state5(a);
    EXPECT_EQ(at(a)->support, 0u);
    vx.push_back(at(a)->vx);
  }
  EXPECT_EQ(vx[1], vx[0]);
  // This support comes from the pool, so its movement since the last frame, 50 - 47 = 3 px, does
  // count.
  const u32 s = actor_spawn(tov_test::player_world::kPlayerType, 0, 0, 0);
  actor_at(s)->x = px(50);
  actor_at(s)->prev_x = px(47);
  at(a)->support = s;
  at(a)->vx = 0;
  hold({2, 5});
  player_enter_state5(a);
  EXPECT_EQ(at(a)->support, 0u);
  EXPECT_EQ(at(a)->vx, px(3) - 0x4000) << "the support's motion, once, less the air drag";
  std::vector<i32> vys{at(a)->vy};
  for (u32 i = 0; i < 5; ++i) {
    frame({2, 5});
    vys.push_back(at(a)->vy);
  }
  // Gravity is added to the same launch speed in each held update, so the entry and four frames
  // all show -12.75 px. The fifth frame is the first to build on the previous speed.
  const i32 v = px(-14) + 0x14000;
  EXPECT_EQ(vys, (std::vector<i32>{v, v, v, v, v, v + 0x14000}));
  // Falling past 2 px: the dive with down held, else the fall.
  for (const bool down : {true, false}) {
    hold({});
    player_enter_state5(a);
    // Fields are set by hand to reach the falling branch without waiting out the rise. The speed
    // is one unit past 2 px, as exactly 2 px would not count as past it.
    at(a)->local0 = 0;
    at(a)->vy = px(2) + 1;
    EXPECT_EQ(frame(down ? std::vector<u32>{3} : std::vector<u32>{}), down ? 4 : 13);
  }
  // Landing stands.
  answer("player_follow_ground", 1);
  hold({});
  player_enter_state5(a);
  EXPECT_EQ(at(a)->state, 0);
}

// --- actions in the air

TEST_F(AirSurfaces, AirTongueRunsTenUpdatesAndLandsIntoTheStandingTongue) {
  answer("player_follow_ground", 0);
  hold({21});
  player_enter_state17(a);
  EXPECT_EQ(at(a)->anim, 59);
  EXPECT_EQ(calls_of("player_play_voice").at(0).args[0], 71u);
  EXPECT_EQ(updates_in(17), 10u);
  EXPECT_EQ(at(a)->state, 13);
  hold({});
  player_enter_state17(a);
  // The entry and these four frames make five updates, so the landing comes in the sixth, halfway
  // through the ten.
  for (u32 i = 0; i < 4; ++i) frame();
  answer("player_follow_ground", 1);
  EXPECT_EQ(frame(), 28);
  EXPECT_EQ(at(a)->frame, 4) << "the tongue carries its frame 3 to the ground and steps it";
  // The whip turns it into the attack; button 5 in water falls.
  answer("player_follow_ground", 0);
  hold({});
  player_enter_state17(a);
  EXPECT_EQ(frame({19}), 18);
  hold({});
  player_enter_state17(a);
  // Answered only now, so the whip case above runs as out of water.
  answer("player_in_water", 1);
  EXPECT_EQ(frame({20}), 13);
}

TEST_F(AirSurfaces, AttacksHandOverToTheItemUseWhichLastsFourFrames) {
  answer("player_follow_ground", 0);
  hold({});
  player_enter_state18(a);
  EXPECT_EQ(updates_in(18), 10u);
  // The blow is active in four of the ten updates.
  EXPECT_EQ(count_of("player_attack"), 4u);
  EXPECT_EQ(at(a)->state, 13);
  // The item use: its first four-frame tick finds frame 0 and ends it.
  hold({});
  player_enter_state19(a);
  EXPECT_EQ(updates_in(19), 4u);
  EXPECT_EQ(at(a)->state, 13);
  // With an item the attacks end in the item use, by their end or by the byte-21 action.
  item();
  // Both attacks are taken through the same two ways out: the byte-21 action, and running to their
  // end.
  for (const i32 s : {18, 20}) {
    SCOPED_TRACE(s);
    hold({});
    s == 18 ? player_enter_state18(a) : player_enter_state20(a);
    player_attack_request = 1;
    calls().clear();
    // Three states pass in one frame: the attack hands over to 19, which reads the same byte and
    // moves on to 17.
    EXPECT_EQ(frame({21}), 17) << "19's own update takes the same action";
    EXPECT_EQ(count_of("player_use_item"), 1u);
    EXPECT_EQ(player_attack_request, 0u);
    hold({});
    s == 18 ? player_enter_state18(a) : player_enter_state20(a);
    EXPECT_EQ(updates_in(s), s == 18 ? 10u : 18u);
    EXPECT_EQ(at(a)->state, 19);
  }
  // Without one: 18's byte-20 action falls and takes the air tongue in one frame.
  player_held_item = 0;
  hold({});
  player_enter_state18(a);
  answer("player_in_water", 1);
  EXPECT_EQ(frame({20}), 17) << "through 13";
  player_enter_state20(a);
  EXPECT_EQ(frame({20, 19}), 13) << "the water case of 20 ignores the whip";
}

TEST_F(AirSurfaces, BumpOrLandingWithAnItemUsesItAndTheItemFollowsEveryFrame) {
  item();
  for (const char* way : {"player_bump_react", "player_follow_ground"}) {
    SCOPED_TRACE(way);
    // Removes the previous way's answer, so each pass has a single cause for using the item.
    answers().clear();
    hold({});
    player_enter_state18(a);
    calls().clear();
    answer(way, 1);
    frame();
    EXPECT_EQ(count_of("player_use_item"), 1u);
    EXPECT_EQ(count_of("player_start_powerup"), 1u);
    EXPECT_EQ(count_of("player_carry_item"), 1u) << "the landing frame too";
  }
  answers().clear();
  answer("player_follow_ground", 0);
  hold({});
  player_enter_state20(a);
  // Cleared after the entry, so the five carries counted below belong to the five frames alone.
  calls().clear();
  for (u32 i = 0; i < 5; ++i) frame();
  EXPECT_EQ(count_of("player_carry_item"), 5u);
}

TEST_F(AirSurfaces, DownwardAttackEndsWhenItsBoxBottomMeetsGroundToOneSide) {
  answer("player_follow_ground", 0);
  for (const i32 side : {-12, 12}) {
    const i32 x = at(a)->x + px(side), y = at(a)->y;  // the fixture's box bottom is at y
    // Only one exact point is solid: 12 px to one side, level with the player's y. A probe
    // anywhere else finds nothing and the attack would go on.
    answers()["map_point_solid"] = [x, y](const std::vector<u32>& v) {
      return static_cast<u32>(static_cast<i32>(v[0]) == x && static_cast<i32>(v[1]) == y);
    };
    calls().clear();
    hold({});
    player_enter_state20(a);
    // The entry's own update already finds the ground, so the attack ends in the fall without
    // striking once.
    EXPECT_EQ(at(a)->state, 13) << side;
    EXPECT_EQ(count_of("player_attack"), 0u);
  }
  // Replaces the point test, which would otherwise stay in force. With no solid ground on either
  // side the attack must remain in state 20.
  answer("map_point_solid", 0);
  hold({});
  player_enter_state20(a);
  EXPECT_EQ(at(a)->state, 20);
}

}  // namespace
}  // namespace player_test
