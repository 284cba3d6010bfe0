// The player's actions on the ground driven through the frame with pad bytes: skids, stops
// and turns, the crouch and its actions, the standing tongue and tail whips, looking up.
#include <gtest/gtest.h>

#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "player_fixture.h"

namespace player_test {
namespace {

using tov_test::player_world;

// Drives the player's ground states one update at a time with chosen pad bytes, and checks the
// state, animation frame, speed and recorded calls that follow. SetUp gives the tests one actor
// facing right; a test enters a state through its player_enter function, then steps it with
// frame(). The enter calls usually run the new state's own update too, so update counters start at
// 1 and a transition can be complete when the call returns. Answers given for ground, wall and
// headroom stay in force until set again, so a test that takes the ground away puts it back before
// its next case.
class GroundActions : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    a = make_player(0);
    player_health = 3;
    level_id = 9;
    at(a)->vx_limit = px(16);
    face(true);
    calls().clear();
  }
  // Facing right is the kActorFlipX bit being set; the other flag bits keep their values.
  void face(bool right) {
    if (right)
      at(a)->flags |= kActorFlipX;
    else
      at(a)->flags &= ~kActorFlipX;
  }
  bool right() const { return (at(a)->flags & kActorFlipX) != 0; }
  // Replaces the pad's contents rather than adding to them, so an empty list releases the buttons.
  // The bytes stay down after the frame, and an enter function called next sees them unless hold()
  // runs first.
  static void hold(const std::vector<u32>& bytes) {
    player_world::pad_clear();
    for (u32 b : bytes) player_world::pad(b);
  }
  // One frame with these pad bytes; the state after it.
  i32 frame(const std::vector<u32>& bytes = {}) {
    hold(bytes);
    player_update(a);
    return at(a)->state;
  }
  void ground(bool on) { answer("player_step_to_ground", on ? 1 : 0); }
  void wall(bool on) { answer("tile_probe_ahead", on ? 1 : 0); }
  void headroom_blocked(bool on) { answer("player_headroom_blocked", on ? 1 : 0); }
  // Puts a fresh 516-byte block into player_held_item; a test that wants empty hands writes 0
  // there.
  u32 item() {
    player_held_item = world().alloc(516);
    return player_held_item;
  }
  u32 a = 0;
};

// --- skids, stops and turns

TEST_F(GroundActions, SkidsAnswerPadSpeedWallsAndEdges) {
  // The want state is the one the enter call itself leaves, because no frame runs after it. The
  // facing starts right in each row, so turned means the actor ended up facing left.
  struct row {
    i32 state;
    i32 vx;
    std::vector<u32> bytes;
    bool wall, ground;
    i32 want;
    bool turned;
  };
  const std::vector<row> rows{
      {24, px(9), {1, 8}, false, true, 22, false}, {24, px(9), {}, true, true, 0, false},
      {24, px(9), {}, false, false, 16, false},    {24, px(9), {}, false, true, 24, false},
      {25, px(9), {1, 8}, false, true, 22, false}, {25, px(9), {0}, false, true, 7, false},
      {25, px(-9), {}, false, true, 26, false},    {25, px(9), {}, true, true, 0, false},
      {25, px(9), {}, false, false, 16, false},    {25, px(9), {}, false, true, 25, false},
      {7, px(9), {1, 8}, false, true, 22, false},  // through 25    {7, px(-9), {}, false, true, 26, false},
      {7, px(9), {}, true, true, 8, false},        {7, px(9), {}, false, false, 16, true},
      {7, px(9), {0}, false, true, 7, false},      {26, px(9), {}, false, false, 13, false},
      {8, px(9), {}, false, false, 13, false},     {27, 0, {}, false, false, 13, true},
      {26, px(9), {21}, false, true, 28, false},   {8, px(9), {20}, false, true, 41, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << r.state << " vx " << r.vx / 0x10000 << " want " << r.want);
    // Going through standing first gives the row a fresh start; facing, vx and local1 are written
    // afterwards so that the tested state begins with the row's own values.
    player_enter_state0(a);
    face(true);
    at(a)->vx = r.vx;
    at(a)->local1 = r.vx > 0 ? 1 : -1;
    wall(r.wall);
    ground(r.ground);
    hold({});
    for (u32 b : r.bytes) player_world::pad(b);
    switch (r.state) {
      case 24:
        player_enter_state24(a);
        break;
      case 25:
        player_enter_state25(a);
        break;
      case 26:
        player_enter_state26(a);
        break;
      case 7:
        player_enter_state7(a);
        break;
      case 8:
        player_enter_state8(a);
        break;
      case 27:
        player_enter_state27(a);
        break;
    }
    EXPECT_EQ(at(a)->state, r.want);
    // Rows that end in running leave the facing unchecked.
    if (r.want != 22) EXPECT_EQ(!right(), r.turned);
  }
}

// State 24 plays its frames with vx still at 9 px. The entry of 25 brakes by 3 px to 6, the next
// frame leaves 3, and the one after reaches 0 and hands over to 26. The three puffs match these
// three braking updates.
TEST_F(GroundActions, SkidBrakesWithAPuffEveryFrameUntilTheSignTest) {
  at(a)->vx = px(9);
  hold({});
  player_enter_state24(a);
  EXPECT_EQ(at(a)->local1, 1);
  // The entry has already run one update, hence the 1. The bound of 10 keeps a state that never
  // ends from hanging the test.
  u32 n = 1;
  while (at(a)->state == 24 && n < 10) {
    frame();
    ++n;
  }
  EXPECT_EQ(n, 4u) << "two updates a frame, 25 at frame 2";
  EXPECT_EQ(at(a)->frame, 2);
  EXPECT_EQ(at(a)->ax, -0x30000);
  EXPECT_EQ(at(a)->vx, px(6)) << "the ENTER's own update braked once";
  EXPECT_EQ(frame(), 25);
  EXPECT_EQ(at(a)->vx, px(3));
  EXPECT_EQ(frame(), 26) << "vx 0 fails the sign test";
  EXPECT_EQ(count_of("effect_spawn_puff"), 3u);
  const auto puff = calls_of("effect_spawn_puff")[0].args;
  EXPECT_EQ(puff[2], kActorFlipX);
  EXPECT_EQ(puff[4], kPlayerList);
  // 26 shows frames 3-5 two updates each, then stands.
  std::vector<i32> f{at(a)->frame};
  while (at(a)->state == 26 && f.size() < 12) {
    frame();
    f.push_back(at(a)->frame);
  }
  // The list opens with the frame left by the ENTER's update, so 3 appears once while 4 and 5
  // appear twice. The closing 0 already belongs to standing.
  EXPECT_EQ(f, (std::vector<i32>{3, 4, 4, 5, 5, 0}));
  EXPECT_EQ(at(a)->state, 0);
}

// With vx 0 the entry of 24 stores a sign of 0 in local1. Entering 25 then returns with 26 already
// set, without a frame in between.
TEST_F(GroundActions, SkidBegunAtRestEndsAtTheFirstSignTest) {
  at(a)->vx = 0;
  hold({});
  player_enter_state24(a);
  EXPECT_EQ(at(a)->local1, 0);
  player_enter_state25(a);
  EXPECT_EQ(at(a)->state, 26);
}

TEST_F(GroundActions, SkidTurnBrakesAt2AndAHalfThenTurnsAndRuns) {
  at(a)->vx = px(9);
  // State 7 is entered directly, so the sign that the entry of 24 would have stored is written by
  // hand.
  at(a)->local1 = 1;
  hold({0});
  player_enter_state7(a);
  EXPECT_EQ(at(a)->ax, -0x28000);
  EXPECT_EQ(at(a)->vx, px(9) - 0x28000);
  u32 n = 1;
  while (at(a)->state == 7 && n < 10) {
    frame({0});
    ++n;
  }
  // Speeds after the four updates are 6.5, 4, 1.5 and -1 px. The negative one ends the braking,
  // and state 8 starts with vx set to 0 instead of the overshoot.
  EXPECT_EQ(n, 4u) << "9 - 4 x 2.5 px is below zero";
  ASSERT_EQ(at(a)->state, 8);
  EXPECT_EQ(at(a)->vx, 0);
  EXPECT_TRUE(right());
  // The count n runs on from the braking loop, so the limit of 20 covers both states together.
  // Byte 0 stays held and byte 8 joins it, which lets the end of the turn go straight into a run
  // to the left.
  while (at(a)->state == 8 && n < 20) {
    frame({0, 8});
    ++n;
  }
  EXPECT_EQ(at(a)->state, 22);
  EXPECT_FALSE(right()) << "the turn toggles the facing and runs on";
}

TEST_F(GroundActions, WalkTurnTakesSevenUpdatesThroughTheTurnFrames) {
  // Distinct values make the entry that was read visible: frame 105 is entry 5. The ENTER leaves
  // the countdown in local1 at 6, and an update lowers it first and then reads the entry of that
  // number, giving 105 down to 101. The facing changes when the countdown reaches 3, and reaching
  // 0 stands.
  for (u32 i = 0; i < 7; ++i) player_turn_frames.set(i, static_cast<i32>(100 + i));
  hold({});
  player_enter_state27(a);
  std::vector<std::pair<i32, bool>> road{{at(a)->frame, right()}};
  while (at(a)->state == 27 && road.size() < 12) {
    frame();
    if (at(a)->state == 27) road.push_back({at(a)->frame, right()});
  }
  EXPECT_EQ(road, (std::vector<std::pair<i32, bool>>{
                      {0, true}, {105, true}, {104, true}, {103, false}, {102, false}, {101, false}}));
  EXPECT_EQ(at(a)->state, 0) << "the seventh update stands";
  EXPECT_FALSE(right());
}

TEST_F(GroundActions, WalkTurnCountdownPastTheTurnFramesIsRefused) {
  for (u32 i = 0; i < 7; ++i) player_turn_frames.set(i, static_cast<i32>(100 + i));
  hold({});
  player_enter_state27(a);
  // A countdown word damaged to a value whose entry lies far outside guest memory.
  at(a)->local1 = 0x10000001;
  // Shows that the address for this index is outside guest memory, so the read has to be refused
  // before it is tried. The update lowers 0x10000001 to 0x10000000 first, which is the 268435456
  // in the message.
  EXPECT_FALSE(guest_span_ok(player_turn_frames.addr + 4 * 0x10000000u, 4));
  // A frame number that is neither 0 nor a table value, so the 0 checked at the end must come from
  // the refused read and not from an earlier frame.
  at(a)->frame = 55;
  testing::internal::CaptureStderr();
  frame();
  frame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("has 7 entries: index 268435456 read as 0"), std::string::npos) << err;
  EXPECT_EQ(at(a)->frame, 0);
}

TEST_F(GroundActions, WalkTurnInterruptedKeepsOrTurnsTheFacing) {
  struct row {
    i32 countdown;
    u32 byte;
    i32 want;
    bool turned;
  };
  // At 3 the facing turned on the way down and turns back; at 4-6 it turns now; at 1-2 it stays.
  const std::vector<row> rows{{6, 20, 41, true}, {5, 19, 37, true}, {4, 21, 28, true}, {3, 20, 41, false},
                              {2, 19, 37, true}, {1, 21, 28, true}, {6, 3, 29, true},  {3, 3, 29, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "countdown " << r.countdown << " byte " << r.byte);
    // Standing between rows gives the next turn a new countdown, and the facing is put back to
    // right because earlier rows may have left it turned.
    player_enter_state0(a);
    face(true);
    hold({});
    player_enter_state27(a);
    while (at(a)->local1 > r.countdown) frame();
    ASSERT_EQ(at(a)->state, 27);
    // The button is given in the frame after the countdown was reached. Leaving at 6 with byte 20
    // must turn at once, since the turn at 3 has not happened; leaving at 3 must undo a turn that
    // has, so the actor faces right again.
    EXPECT_EQ(frame({r.byte}), r.want);
    EXPECT_EQ(!right(), r.turned);
  }
  // A direction is looked at after the update's countdown step: at 4 or less it stands (and
  // standing walks on at once), at 4 the facing is turned there and then.
  struct dir_row {
    // A 5 here is lowered to 4 before the direction is looked at, so it stands; a 6 becomes 5 and
    // the turn goes on.
    i32 countdown;  // before the update
    bool stands;
  };
  for (const dir_row& r : std::vector<dir_row>{{6, false}, {5, true}, {4, true}, {2, true}}) {
    SCOPED_TRACE(r.countdown);
    player_enter_state0(a);
    face(true);
    hold({});
    player_enter_state27(a);
    while (at(a)->local1 > r.countdown) frame();
    // Standing and the frames of the countdown loop record calls too; they must not count towards
    // the pose check.
    calls().clear();
    frame({0});
    // Standing may already have moved on to walking when the frame ends, so the final state cannot
    // tell whether it was passed. The pose reset is used as the mark instead.
    EXPECT_EQ(count_of("player_reset_pose"), r.stands ? 1u : 0u);
    if (r.stands) EXPECT_FALSE(right());
  }
}

// --- the crouch

TEST_F(GroundActions, CrouchDownTurnStandUp) {
  // Byte 3 has to be down before the entry, because the ENTER's update reads the pad already.
  hold({3});
  player_enter_state29(a);
  EXPECT_EQ(frame({3}), 29);
  EXPECT_EQ(frame({3}), 29);
  EXPECT_EQ(frame({3}), 30) << "the fourth update crouches";
  EXPECT_EQ(at(a)->frame, 1);
  frame({3, 0});
  EXPECT_FALSE(right());
  frame({3, 0, 1});
  EXPECT_TRUE(right()) << "right wins";
  // A ceiling: neither the jump nor standing up; the crouch still turns.
  headroom_blocked(true);
  EXPECT_EQ(frame({20, 5}), 30);
  EXPECT_EQ(frame({0}), 30);
  EXPECT_FALSE(right());
  headroom_blocked(false);
  EXPECT_EQ(frame({}), 36);
  EXPECT_EQ(at(a)->frame, 2);
  EXPECT_EQ(frame({3}), 30) << "down alone crouches again";
  // State 36 begins again here. This frame holds its first update, the next two keep it, and the
  // fourth stands; the frame with 3 and 1 held counts as an ordinary one.
  EXPECT_EQ(frame({}), 36);
  EXPECT_EQ(frame({}), 36);
  EXPECT_EQ(frame({3, 1}), 36) << "down with a side does not crouch";
  EXPECT_EQ(frame({}), 0);
  // Released down in 29 stands; no ground falls.
  hold({3});
  player_enter_state29(a);
  EXPECT_EQ(frame({}), 0);
  hold({3});
  player_enter_state29(a);
  ground(false);
  EXPECT_EQ(frame({3}), 13);
}

// --- the standing tongue and tail whip

TEST_F(GroundActions, TongueRunsAFramePerUpdateAndEndsByWhereItBegan) {
  for (const i32 from : {22, 24, 0, 21}) {
    SCOPED_TRACE(from);
    // The tongue's entry looks at the state it came from, so that is written directly. Of these
    // four, 22 and 24 are the ones that may go on running at the end.
    at(a)->state = from;
    // A leftover frame that the start variant has to discard: the check for 1 would fail if 7 were
    // carried on.
    at(a)->frame = 7;
    hold({21});
    player_enter_state28_at_start(a);
    EXPECT_EQ(at(a)->frame, 1);
    EXPECT_EQ(at(a)->anim, 43);
    u32 n = 1;
    while (at(a)->frame < 10 && n < 20) {
      // Byte 21 stays down beside 20 and 19, which keeps the jump and the whip from interrupting
      // the tongue.
      frame({20, 21, 19, 21});
      ++n;
    }
    ASSERT_EQ(at(a)->state, 28);
    const bool ran = from == 22 || from == 24;
    frame(ran ? std::vector<u32>{1, 8} : std::vector<u32>{});  // running goes on running
    ++n;
    EXPECT_EQ(n, 11u) << "frames 1-10, the eleventh update ends";
    EXPECT_EQ(at(a)->state, ran ? 22 : 0);
  }
  EXPECT_EQ(calls_of("player_play_voice").at(0).args[0], 71u);
  EXPECT_EQ(player_pending_sound, 102) << "no voice: the sound";
  // A tongue carried over from the air keeps its frame, lowered to 9 above 10.
  at(a)->frame = 12;
  hold({});
  player_enter_state28(a);
  // The frame is lowered to 9 and the ENTER's update adds one. Below the limit it only gets the
  // step, so 4 becomes 5.
  EXPECT_EQ(at(a)->frame, 10);
  at(a)->frame = 4;
  player_enter_state28(a);
  EXPECT_EQ(at(a)->frame, 5);
  // Steering: half a pixel per frame squared, facing untouched.
  face(true);
  hold({0});
  player_steer_by_pad(a, 0x8000);
  EXPECT_EQ(at(a)->ax, -0x8000);
  EXPECT_TRUE(right());
}

TEST_F(GroundActions, TongueInterruptsAndEdges) {
  struct row {
    std::vector<u32> bytes;
    i32 start_frame;
    bool ground;
    i32 want;
  };
  // Byte 20 or 19 alone interrupts, but not together with 21. Losing the ground leads to 17 from
  // frames 0 and 1, and to 13 from frame 2.
  const std::vector<row> rows{{{20}, 0, true, 41},     {{19}, 0, true, 37}, {{20, 21}, 0, true, 28},
                              {{19, 21}, 0, true, 28}, {{}, 0, false, 17},  {{}, 1, false, 17},
                              {{}, 2, false, 13}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.want);
    hold({});
    at(a)->frame = r.start_frame;
    player_enter_state28(a);
    ground(r.ground);
    // The ENTER's update has moved the frame on, so the row's start is written a second time. The
    // ground is also taken away after the entry, which leaves the reaction to the single update
    // called below.
    at(a)->frame = r.start_frame;
    hold({});
    for (u32 b : r.bytes) player_world::pad(b);
    player_update_state28(a);
    EXPECT_EQ(at(a)->state, r.want);
    ground(true);
  }
}

TEST_F(GroundActions, TailWhipAttacksFourteenTimesAndHandsOverToTheItem) {
  at(a)->state = 22;
  hold({19});
  player_enter_state37(a);
  u32 n = 1;
  // The ENTER's update and thirteen frames make fourteen updates, matching the fourteen attacks.
  // The fifteenth ends the whip and attacks no more.
  while (at(a)->frame < 14 && n < 30) {
    frame();
    ++n;
  }
  frame({1, 8});
  ++n;
  EXPECT_EQ(n, 15u);
  EXPECT_EQ(count_of("player_attack"), 14u);
  EXPECT_EQ(count_of("player_clear_attack_request"), 1u);
  EXPECT_EQ(at(a)->state, 22) << "begun from running";
  // With up held the whip is the upward one.
  hold({19, 2});
  player_enter_state37(a);
  EXPECT_EQ(at(a)->state, 39);
  // Interrupted while an item is held: the item, not the jump.
  // (38's own update then takes the same button: the item is used and the action follows.)
  struct row {
    std::vector<u32> bytes;
    bool item;
    i32 want;
  };
  for (const row& r : std::vector<row>{
           {{20}, true, 41}, {{21}, true, 28}, {{20}, false, 41}, {{21}, false, 28}, {{20, 19}, false, 37}}) {
    // Clears an item left by the row before.
    player_held_item = 0;
    if (r.item) item();
    hold({});
    player_enter_state37(a);
    calls().clear();
    EXPECT_EQ(frame(r.bytes), r.want);
    // State 41 or 28 is reached with and without an item, so the state alone does not show which
    // way was taken; the count of item uses does.
    EXPECT_EQ(count_of("player_use_item"), r.item ? 1u : 0u);
  }
}

TEST_F(GroundActions, WhipItemShowsFourFramesAndStartsThePowerUpOnEveryWayOut) {
  item();
  hold({});
  player_enter_state38(a);
  EXPECT_EQ(count_of("player_use_item"), 1u);
  std::vector<i32> f{at(a)->frame};
  while (at(a)->state == 38 && f.size() < 20) {
    frame();
    if (at(a)->state == 38) f.push_back(at(a)->frame);
  }
  // Frame 0 is seen for two updates and frames 1 to 3 for three each: eleven updates in 38, and
  // the twelfth stands.
  EXPECT_EQ(f, (std::vector<i32>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(at(a)->state, 0);
  EXPECT_EQ(count_of("player_start_powerup"), 1u);
  struct row {
    std::vector<u32> bytes;
    bool ground;
    i32 want;
  };
  for (const row& r : std::vector<row>{{{20}, true, 41}, {{21}, true, 28}, {{}, false, 13}}) {
    calls().clear();
    hold({});
    player_enter_state38(a);
    // Taken away after the entry, so the fall happens in the frame under test and its power-up is
    // counted there.
    ground(r.ground);
    EXPECT_EQ(frame(r.bytes), r.want);
    EXPECT_EQ(count_of("player_start_powerup"), 1u);
    ground(true);
  }
}

// --- the crouch's actions

TEST_F(GroundActions, CrouchedActionsAnswerTheHeadroomAndTheButtons) {
  struct row {
    i32 state;
    bool blocked;
    std::vector<u32> bytes;
    i32 want;
  };
  // Under a ceiling byte 20 alone changes nothing, while 20 with 21 takes 31 and 32 to 41. With
  // headroom, 21 turns the whip states into the tongue 33 and 19 turns the tongue states into the
  // whip 31; holding both leaves the state as it is.
  const std::vector<row> rows{
      {31, true, {20}, 31},      {32, true, {20}, 32},      {33, true, {20}, 33},
      {34, true, {20}, 34},      {35, true, {20}, 35},      {31, true, {20, 21}, 41},
      {32, true, {20, 21}, 41},  {31, false, {20}, 41},     {31, false, {21}, 33},
      {32, false, {21}, 33},     {31, false, {21, 19}, 31}, {32, false, {21, 19}, 32},
      {33, false, {19, 21}, 33}, {34, false, {19, 21}, 34}, {35, false, {19, 21}, 35},
      {33, false, {19}, 31},     {34, false, {19}, 31},     {35, false, {19}, 31},
      {34, false, {20}, 41},     {35, false, {20, 21}, 35},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << r.state << " blocked " << r.blocked << " want " << r.want);
    // The entry runs with headroom and an empty pad so that it stays in the row's state; the
    // ceiling and the buttons apply from the next frame.
    headroom_blocked(false);
    hold({});
    at(a)->angle = 0;
    switch (r.state) {
      case 31:
        player_enter_state31(a);
        break;
      case 32:
        player_enter_state32(a);
        break;
      case 33:
        player_enter_state33(a);
        break;
      case 34:
        player_enter_state34(a);
        break;
      case 35:
        player_enter_state35(a);
        break;
    }
    headroom_blocked(r.blocked);
    EXPECT_EQ(frame(r.bytes), r.want);
    // State 34 holds an angle of 0x400000 when facing right. A row that leaves 34 has to find 0
    // again, or the next action would be drawn with the tongue's angle.
    if (r.state == 34) EXPECT_EQ(at(a)->angle, r.want == 34 ? 0x400000 : 0);
  }
}

TEST_F(GroundActions, CrouchedWhipAndItemRunTheirFramesAndFallWithThePowerUp) {
  hold({});
  player_enter_state31(a);
  u32 n = 1;
  while (at(a)->state == 31 && n < 20) {
    // Byte 3 stays held so that the crouch reached at the end is not left for standing up.
    frame({3});
    ++n;
  }
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(count_of("player_attack"), 7u);
  EXPECT_EQ(at(a)->state, 30);
  // With an item the whip ends in the item use; the fall starts the power-up too.
  item();
  player_enter_state31(a);
  ground(false);
  calls().clear();
  // One frame passes through three states: the whip 31 gives way to the item use 32, and the
  // update in 32's entry finds no ground and falls.
  EXPECT_EQ(frame(), 13);
  EXPECT_EQ(count_of("player_use_item"), 1u);
  EXPECT_EQ(count_of("player_start_powerup"), 1u) << "32's ENTER update falls";
  ground(true);
  calls().clear();
  player_enter_state32(a);
  while (at(a)->state == 32 && n < 40) {
    frame({3});
    ++n;
  }
  EXPECT_EQ(at(a)->state, 30);
  EXPECT_EQ(count_of("player_start_powerup"), 1u);
}

TEST_F(GroundActions, CrouchedTongueRepeatsOnlyAfterARelease) {
  // Byte 21 is given to the entry alone. Byte 6 stays down through the whole cycle, and 34 looks
  // at it to choose between repeating and ending.
  hold({21, 6});
  calls().clear();
  player_enter_state33(a);
  EXPECT_EQ(count_of("player_touch_map_items"), 0u) << "no half-rate step in the ENTER's update";
  EXPECT_EQ(frame({6}), 33);
  EXPECT_EQ(at(a)->frame, 1);
  EXPECT_EQ(count_of("player_touch_map_items"), 1u);
  EXPECT_EQ(frame({6}), 33);
  EXPECT_EQ(count_of("player_touch_map_items"), 1u) << "only on the half-rate step";
  EXPECT_EQ(frame({6}), 34) << "half rate: frame 2 in the fourth update";
  EXPECT_EQ(at(a)->angle, 0x400000);
  EXPECT_EQ(at(a)->anim, 85);
  EXPECT_EQ(player_pending_sound, 103);
  // Held all through: frames 4-8 (4 in the ENTER's update), then the end.
  EXPECT_EQ(at(a)->frame, 4);
  for (i32 f = 5; f <= 8; ++f) {
    EXPECT_EQ(frame({6}), 34);
    EXPECT_EQ(at(a)->frame, f);
  }
  EXPECT_EQ(frame({6}), 35);
  EXPECT_EQ(at(a)->angle, 0);
  // Released once in the cycle and held at its end: the cycle repeats without map triggers.
  face(false);
  // The empty pad at the entry is the release. Byte 6 is held again from the next frame on, so it
  // is down when the cycle ends after frame 8.
  hold({});
  player_enter_state34(a);
  EXPECT_EQ(at(a)->angle, 0xC00000);
  for (i32 f = 5; f <= 8; ++f) frame({6});
  // Without this the 103 left by the first cycle would satisfy the check below, even if the repeat
  // asked for no sound.
  player_pending_sound = -1;
  calls().clear();
  EXPECT_EQ(frame({6}), 34);
  // A repeat goes back to frame 3 without an entry, so the extra step that made the first cycle
  // begin at 4 is missing here.
  EXPECT_EQ(at(a)->frame, 3);
  EXPECT_EQ(player_pending_sound, 103);
  EXPECT_EQ(count_of("player_touch_map_items"), 0u);
  // Every way out puts the angle back, the fall too.
  ground(false);
  EXPECT_EQ(frame({6}), 13);
  EXPECT_EQ(at(a)->angle, 0);
  // 35 ends in the crouch after frame 5.
  ground(true);
  hold({});
  player_enter_state35(a);
  for (u32 i = 0; i < 8 && at(a)->state == 35; ++i) frame({3});
  EXPECT_EQ(at(a)->state, 30);
}

// --- looking up

TEST_F(GroundActions, LookUpReadsThePadOncePerFrameAndButtonsBeforeTheGround) {
  hold({2});
  player_enter_state6(a);
  std::vector<i32> f{at(a)->frame};
  for (u32 i = 0; i < 4; ++i) {
    frame({2});
    f.push_back(at(a)->frame);
  }
  // One value from the entry and four from frames: frame 1 first shows on the fourth update.
  EXPECT_EQ(f, (std::vector<i32>{0, 0, 0, 1, 1}));
  // A second run in the same frame neither stands nor acts.
  hold({19});
  player_update_state6(a);
  EXPECT_EQ(at(a)->state, 6);
  // Buttons win over a vanished ground: the action starts (and meets the edge itself).
  ground(false);
  struct row {
    u32 byte;
    i32 want;
    bool whipped;
  };
  // Byte 21 starts the tongue, which has no ground at its first frames and so ends in 17. Byte 20
  // ends in 12, not in the 41 seen on firm ground. Byte 19 still attacks once before the fall,
  // which tells its 13 from the plain fall of the last row.
  for (const row& r : std::vector<row>{{21, 17, false}, {20, 12, false}, {19, 13, true}, {2, 13, false}}) {
    player_enter_state0(a);
    hold({2});
    player_look_latch = 1;
    player_enter_state6(a);
    calls().clear();
    EXPECT_EQ(frame({2, r.byte}), r.want) << r.byte;
    EXPECT_EQ(count_of("player_attack"), r.whipped ? 1u : 0u) << r.byte;
  }
  ground(true);
  hold({2});
  player_enter_state6(a);
  EXPECT_EQ(frame({}), 0) << "up released stands";
}

TEST_F(GroundActions, UpwardWhipEndsOnAHeadBumpOrAfterFrame10) {
  hold({2, 19});
  player_enter_state39(a);
  u32 n = 1;
  while (at(a)->state == 39 && n < 20) {
    frame({2});
    ++n;
  }
  EXPECT_EQ(n, 9u) << "frames 3-10, the ninth update ends";
  EXPECT_EQ(count_of("player_attack"), 8u);
  EXPECT_EQ(at(a)->state, 6);
  // A solid point 12 px to one side at the box top ends it at once.
  for (const i32 side : {-12, 12}) {
    const i32 x = at(a)->x + px(side), y = at(a)->y - px(40);
    // Answers solid for exactly one point, so the left and right tests are proved separately. The
    // arguments arrive as unsigned words and are cast back because coordinates can be negative.
    answers()["map_point_solid"] = [x, y](const std::vector<u32>& v) {
      return static_cast<u32>(static_cast<i32>(v[0]) == x && static_cast<i32>(v[1]) == y);
    };
    calls().clear();
    hold({2});
    player_enter_state39(a);
    EXPECT_EQ(at(a)->state, 6) << side;
    // The head test comes before the attack, so a whip that is blocked from the start never
    // strikes.
    EXPECT_EQ(count_of("player_attack"), 0u);
  }
  answer("map_point_solid", 0);
  // No frame to place: no head test.
  answer("placed_frame_build", 0);
  player_enter_state39(a);
  EXPECT_EQ(at(a)->state, 39);
  answer("placed_frame_build", 1);
  // Losing the ground with an item: the item is used, then the fall.
  item();
  // The ground is gone before the entry, so both the item use and the fall have to happen inside
  // the enter call.
  ground(false);
  calls().clear();
  player_enter_state39(a);
  EXPECT_EQ(at(a)->state, 13);
  EXPECT_EQ(count_of("player_use_item"), 1u);
}

}  // namespace
}  // namespace player_test
