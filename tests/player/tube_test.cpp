// The player in tubes and held by the level: the tube crawl and turn, the spin and the tail
// whip, the item states, the launch holds, the grab point and the tube travel, and the level
// data that could push them past their tables.
#include "game/player/tube.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/collision/player_camera.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "game/player/wall.h"
#include "player_fixture.h"
#include "runtime/recomp.h"
#include "wall_doubles.h"

namespace player_test {
namespace {

using tov_test::player_world;

// Runs the real state routines for crawling, turning, spinning, whipping, item use, launch holds
// and tube travel, mostly one update at a time. Tests put the player at a known point with place,
// script the walls' and tiles' answers through wall(), hold pad bytes, then call a state's enter
// or update routine directly. Several enter routines run their own first update, so update counts
// include it and one call can pass through more than one state. The last tests feed directions,
// case bytes and search rows that do not fit their tables and expect either a defined way out or a
// fatal message.
constexpr i32 kX = px(200), kY = px(200);
// The side numbers as the side_full double receives them. The order matters: a side below kTopSide
// belongs to the horizontal pair.
constexpr i32 kLeftSide = 0, kRightSide = 1, kTopSide = 2, kBottomSide = 3;

// Writes the guest tables that the tube states read, so that each test starts from known level
// data. Tests replace the wall and tile answers as they need.
class Tube : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    wall().reset();
    wall().active = true;
    // With this off, entering state 46 would only be recorded and its number taken, and no crawl
    // would run.
    real_family_states() = true;
    wall().real_states = {47, 52, 60};
    answer("player_stick_to_surface", 1);
    a = make_player(46);
    // The wall crawl's entry snaps nothing.
    for (u32 i = 0; i < 3; ++i) wr32(state61_snap_switch.words + 4 * i, 0x4111EF);
    // Tube travel: the case words in their order, attribute 88-91 straight, 92-95 junctions,
    // 96 keep, 97 move, 98 store, 99 leave, 100 straight (direction 12), 116-119 the late ones.
    const u32 words[] = {kTubeCaseLeave, kTubeCaseStraight, kTubeCaseJunction, kTubeCaseKeep,
                         kTubeCaseLate,  kTubeCaseMove,     kTubeCaseStore};
    for (u32 i = 0; i < kTubeCaseWords; ++i) wr32(tube_case_words + 4 * i, words[i]);
    for (u32 at = 88; at <= 119; ++at) {
      // The byte index is the attribute minus 88 and the byte's value is an index into the words
      // above. Attribute 93 is byte 5 with value 2, the junction; 98 is byte 10 with value 6, the
      // store.
      const u8 c = at <= 91    ? 1
                   : at <= 95  ? 2
                   : at == 97  ? 5
                   : at == 98  ? 6
                   : at == 99  ? 0
                   : at == 100 ? 1
                   : at >= 116 ? 4
                               : 3;
      wr8(tube_case_bytes + at - 88, c);
    }
    // The rows stand in direction order: left, right, up, down. Each begins with the step for one
    // update, 8 px on one axis, and ends with the angle: up is 0, right 0x400000, down 0x800000,
    // left 0xC00000. A quarter turn is thus 0x400000 and a whole one 0x1000000.
    const tube_motion_row rows[] = {{px(-8), 0, 0x10000, 0x10000, 0xC00000},
                                    {px(8), 0, 0x10000, 0x10000, 0x400000},
                                    {0, px(-8), 0x8000, 0x8000, 0},
                                    {0, px(8), 0x8000, 0x8000, 0x800000}};
    for (u32 d = 0; d < 4; ++d) guest_write(tube_motion_table + sizeof(tube_motion_row) * d, rows[d]);
    calls().clear();
  }
  void TearDown() override {
    // The wall answers are lambdas, and some hold references to a test's locals, so they are
    // dropped as soon as the test is over.
    wall().reset();
    PlayerTest::TearDown();
  }
  // The player at (200, 200) px at angle `angle` in state s, the pad holding `bytes`.
  void place(i32 angle, i32 s = 46, std::initializer_list<u32> bytes = {}) {
    // Flags, speeds and local2 are not touched here and carry over from one row to the next; a
    // test that depends on them sets them itself. The call list is emptied last, so counts start
    // from this placement.
    actor* p = at(a);
    p->x = kX;
    p->y = kY;
    p->angle = angle;
    p->state = s;
    p->anim = 67;
    p->frame = 3;
    p->local0 = 0;
    p->local1 = 0;
    p->local3 = 0;
    keys(bytes);
    calls().clear();
  }
  static void keys(std::initializer_list<u32> bytes) {
    // Clearing first makes the given bytes the whole pad state. Bytes 0 to 3 are left, right, up
    // and down held, and 8 makes the crawl faster.
    player_world::pad_clear();
    for (u32 b : bytes) player_world::pad(b);
  }
  u32 a = 0;
};

// --- state 46, the crawl
TEST_F(Tube, CrawlStepsByAngleAndHeldBytes) {
  // A diagonal moves each axis two thirds of the straight step, rounded down: 5 px is 0x50000 and
  // gives 0x35555, 7 px is 0x70000 and gives 0x4AAAA.
  constexpr i32 d5 = 0x35555, d7 = 0x4AAAA;
  struct row {
    i32 angle;
    std::initializer_list<u32> bytes;
    i32 state, dx, dy;
  };
  // The angle decides what a byte means. Facing up or down, bytes 2 and 3 drive the crawl and 0 or
  // 1 only bend it into a diagonal; alone, they start the turn. Facing left or right, the two
  // pairs change roles. With nothing held, an angle on an axis stays in the crawl.
  const row rows[] = {
      {0, {2}, 46, 0, px(-5)},
      {0, {2, 8}, 46, 0, px(-7)},
      {0, {2, 3}, 46, 0, px(-5)},  // forward wins over backward
      {0, {2, 0}, 46, -d5, -d5},
      {0, {2, 1}, 46, d5, -d5},
      {0, {2, 0, 8}, 46, -d7, -d7},
      {0, {3}, 46, 0, px(5)},
      {0, {0}, 50, 0, 0},
      {0x400000, {1}, 46, px(5), 0},
      {0x400000, {1, 2}, 46, d5, -d5},
      {0x400000, {1, 3}, 46, d5, d5},
      {0x400000, {0}, 46, px(-5), 0},
      {0x400000, {3}, 50, 0, 0},
      {0x800000, {3, 0}, 46, -d5, d5},
      {0x800000, {3, 1}, 46, d5, d5},
      {0x800000, {2}, 46, 0, px(-5)},
      {0xC00000, {0, 2}, 46, -d5, -d5},
      {0xC00000, {0, 3, 8}, 46, -d7, d7},
      {0xC00000, {1}, 46, px(5), 0},
      {0xC00000, {2}, 50, 0, 0},
      {0x100000, {}, 50, 0, 0},  // between the axes
      {0x400000, {}, 46, 0, 0},
  };
  for (const row& r : rows) {
    place(r.angle, 46, r.bytes);
    player_update_state46(a);
    EXPECT_EQ(at(a)->state, r.state) << std::hex << r.angle;
    // Rows that start the turn are not compared further, since the turn's entry has already made a
    // step of its own.
    if (r.state != 46) continue;
    EXPECT_EQ(at(a)->x - kX, r.dx) << std::hex << r.angle;
    EXPECT_EQ(at(a)->y - kY, r.dy) << std::hex << r.angle;
    EXPECT_EQ(player_alt_draw_request.get(), 1u);
  }
}

TEST_F(Tube, EachAxisIsUndoneWhereItsLeadingSideIsOpen) {
  // The left side open: the diagonal slides up only.
  wall().side_full = [](u32 side, i32 x, i32) { return side != kLeftSide || x >= kX; };
  // The step left ends below kX, where the left side is no longer full, so x is put back. The up
  // step is judged separately and stays.
  place(0, 46, {2, 0});
  player_update_state46(a);
  EXPECT_EQ(at(a)->x, kX);
  EXPECT_EQ(at(a)->y, kY - 0x35555);
  EXPECT_EQ(at(a)->local0, 0xB000) << "it moved: the animation goes on";
  // Nothing moved: the animation stands.
  wall().side_full = [](u32 side, i32 x, i32 y) { return side < kTopSide ? x == kX : y == kY; };
  // Each side is full only at the starting coordinate, so both steps are undone.
  place(0, 46, {2, 0});
  player_update_state46(a);
  EXPECT_EQ(at(a)->x, kX);
  EXPECT_EQ(at(a)->y, kY);
  EXPECT_EQ(at(a)->local0, 0);
}

TEST_F(Tube, CrawlAndRestAnimations) {
  struct row {
    std::initializer_list<u32> bytes;
    i32 anim, rate;
  };
  for (const row& r : {row{{2}, 67, 0xB000}, row{{2, 8}, 67, 0xD000}, row{{}, 72, 0x4000}}) {
    place(0, 46, r.bytes);
    // An animation other than the wanted one makes the first update switch, which also restarts
    // the frame: place leaves 3, while the count here begins at 0.
    at(a)->anim = 0;
    i32 acc = 0, frame = 0;  // a frame each time the sum passes 1.0
    for (u32 i = 0; i < 12; ++i) {
      player_update_state46(a);
      acc += r.rate;
      // The comparison is strict and the remainder is kept. At 0x4000 the fourth sum is exactly
      // 0x10000 and steps nothing; the fifth, 0x14000, steps a frame and leaves 0x4000. At 0xB000
      // the second sum, 0x16000, already steps and leaves 0x6000.
      if (acc > 0x10000) {
        acc -= 0x10000;
        ++frame;
      }
      EXPECT_EQ(at(a)->anim, r.anim);
      EXPECT_EQ(at(a)->local0, acc) << i;
      EXPECT_EQ(at(a)->frame, frame) << i;
    }
  }
  // Backward: the frame steps down and 0 wraps to 7.
  place(0, 46, {3});
  at(a)->frame = 0;
  // Just below 0x10000, so the amount added by one update is enough to step the frame.
  at(a)->local0 = 0xF000;
  player_update_state46(a);
  EXPECT_EQ(at(a)->frame, 7);
}

TEST_F(Tube, CrawlHandsOver) {
  struct row {
    std::initializer_list<u32> bytes;
    bool enclosed;
    i32 state;
  };
  // The rows also fix the precedence: 19 wins over 21, and 20 does nothing while up is held. Where
  // the walls do not enclose the player, the crawl lets go into 57 without any press.
  for (const row& r : {row{{}, false, 57}, row{{20}, true, 57}, row{{20, 2}, true, 46}, row{{19}, true, 47},
                       row{{21}, true, 51}, row{{19, 21}, true, 47}}) {
    wall().side_full = [&](u32, i32, i32) { return r.enclosed; };
    place(0, 46, r.bytes);
    player_update_state46(a);
    EXPECT_EQ(at(a)->state, r.state);
  }
  // The entry: frame 6 of the crawl, the bounce count cleared.
  wall().side_full = nullptr;
  place(0x400000, 0, {});
  player_bounce_count = 3;
  player_enter_state46(a);
  EXPECT_EQ(at(a)->state, 46);
  EXPECT_EQ(player_bounce_count.get(), 0u);
  EXPECT_EQ(at(a)->anim, 72) << "at rest the entry's own update switches to the rest";
}

// --- state 50, the turn
TEST_F(Tube, TurnStepsTheShortWayToTheHeldTarget) {
  // Left held at angle 0 aims at 0xC00000, a quarter turn backwards but three quarters forwards.
  // The angle therefore wraps below 0 to 0xF00000 and falls by 0x100000 an update. The hand-over
  // from the crawl already makes the first of the four steps.
  place(0, 46, {0});
  player_update_state46(a);
  std::vector<i32> angles{at(a)->angle};
  for (u32 i = 0; i < 3 && at(a)->state == 50; ++i) {
    player_update_state50(a);
    angles.push_back(at(a)->angle);
  }
  EXPECT_EQ(angles, (std::vector<i32>{0xF00000, 0xE00000, 0xD00000, 0xC00000}));
  EXPECT_EQ(at(a)->state, 46) << "four updates a quarter turn";
  EXPECT_EQ(at(a)->anim, 67);
  // The target: the first held of right, left, down, up; none keeps it.
  struct row {
    std::initializer_list<u32> bytes;
    i32 target;
  };
  for (const row& r : {row{{1, 0}, 0x400000}, row{{0, 3}, 0xC00000}, row{{3, 2}, 0x800000}, row{{2}, 0},
                       row{{}, 0x800000}}) {
    place(0x200000, 50, r.bytes);
    // Set again for each row, so that the last one, with nothing held, shows an old target being
    // kept.
    tube_turn_target = 0x800000;
    player_update_state50(a);
    EXPECT_EQ(tube_turn_target.get(), r.target);
  }
  // A small difference is closed at once; nothing held aims an eighth on.
  place(0x0A0000, 46, {});
  player_enter_state50(a);
  EXPECT_EQ(tube_turn_target.get(), 0x2A0000);
  EXPECT_EQ(at(a)->angle, 0x1A0000);
  // The gap to 0x400000 is 0x080000, less than one step, so the angle lands on the target instead
  // of swinging past it, and the crawl takes over in the same update.
  place(0x380000, 50, {1});
  player_update_state50(a);
  EXPECT_EQ(at(a)->state, 46);
  EXPECT_EQ(at(a)->angle, 0x400000);
}

TEST_F(Tube, TurnCentresAndLetsGoWhereOpen) {
  struct row {
    i32 open, dx, dy;
  };
  // An open side pushes the player 4 px away from it. The angle goes from 0x200000 to 0x300000,
  // which is no multiple of 0x400000, so the check that could let go is not due yet.
  for (const row& r : {row{kLeftSide, px(4), 0}, row{kRightSide, px(-4), 0}, row{kTopSide, 0, px(4)},
                       row{kBottomSide, 0, px(-4)}}) {
    wall().side_full = [&](u32 side, i32, i32) { return static_cast<i32>(side) != r.open; };
    place(0x200000, 50, {1});
    player_update_state50(a);
    EXPECT_EQ(at(a)->x - kX, r.dx);
    EXPECT_EQ(at(a)->y - kY, r.dy);
    EXPECT_EQ(at(a)->state, 50) << "no quarter turn yet";
  }
  // Not enclosed at the quarter turn that is the target: let go, then the crawl on top, whose
  // own update lets go again.
  wall().side_full = [](u32, i32, i32) { return false; };
  // One step short of 0x400000, so this single update reaches both the quarter turn and the
  // target.
  place(0x300000, 50, {1});
  player_update_state50(a);
  EXPECT_EQ(count_of("player_enter_state57"), 2u);
  EXPECT_EQ(at(a)->state, 57);
}

// --- the spin and its end
class TubeSpin : public Tube {
 protected:
  // The angle's quadrant picks the row, so 0x400000 uses row 1. The offsets run -12, -8, -4 px and
  // the search ends when they come back to 0. Tests that need another path overwrite row 1 after
  // this.
  void SetUp() override {
    Tube::SetUp();
    // Every quadrant searches 12, 8 then 4 px to the left.
    for (u32 q = 0; q < 4; ++q)
      guest_write(tube_search_table + 16 * q, tube_search_row{px(-12), 0, px(4), 0});
  }
};

TEST_F(TubeSpin, SearchStopsAtTheFirstEnclosedPointElseOneStepFromTheEntry) {
  wall().side_full = [](u32, i32 x, i32) { return x <= kX - px(8); };
  place(0x400000, 51, {});
  player_enter_state52(a);
  EXPECT_EQ(at(a)->x, kX - px(12));
  // The point at -12 px fails and the one at -8 px passes, so the search ends at its second test.
  wall().side_full = [](u32, i32 x, i32) { return x == kX - px(8) || x == kX; };
  place(0x400000, 51, {});
  player_enter_state52(a);
  EXPECT_EQ(at(a)->x, kX - px(8));
  // The actor has to carry the entry position through the spin, because the way out puts the
  // player back there.
  EXPECT_EQ(rd32(a + 168), static_cast<u32>(kX)) << "the entry position at +168 and +172";
  EXPECT_EQ(rd32(a + 172), static_cast<u32>(kY));
  // Only the entry point is enclosed, so all three tests fail and the player stays at the last
  // offset tried.
  wall().side_full = [](u32, i32 x, i32) { return x == kX; };
  place(0x400000, 51, {});
  player_enter_state52(a);
  EXPECT_EQ(at(a)->x, kX - px(4)) << "offset (0, 0) is never tested";
  EXPECT_EQ(calls_of("player_sensor_enclosed").size(), 3u);
  EXPECT_EQ(player_pending_sound.get(), 103);
  EXPECT_EQ(at(a)->anim, 69);
  EXPECT_EQ(at(a)->frame, 3);
}

TEST_F(TubeSpin, SpinTurnsCyclesAndRepeats) {
  for (const bool right : {true, false}) {
    place(0x400000, 51, {});
    if (right)
      at(a)->flags |= kActorFlipX;
    else
      at(a)->flags &= ~kActorFlipX;
    player_enter_state52(a);
    const u32 step = right ? 0x3C0000u : static_cast<u32>(-0x3C0000);
    // The entry has already turned once. The mask keeps the angle within a whole turn, for a
    // negative step as well.
    EXPECT_EQ(static_cast<u32>(at(a)->angle), (0x400000u + step) & 0xFF0000);
    for (u32 i = 0; i < 7; ++i) player_update_state52(a);
    EXPECT_EQ(at(a)->state, 52);
    // The entry and seven updates make eight steps. To the right that is 0x400000 + 0x1E00000 =
    // 0x2200000, masked to 0x200000; to the left the same count gives 0x600000.
    EXPECT_EQ(static_cast<u32>(at(a)->angle), (0x400000u + 8 * step) & 0xFF0000);
    player_update_state52(a);  // the ninth update ends the cycle: back at the entry, the end
    EXPECT_EQ(at(a)->state, 53);
    EXPECT_EQ(at(a)->x, kX);
  }
  // Repeats: button 6 up during the cycle, held at its end.
  place(0, 51, {});
  player_enter_state52(a);
  std::vector<std::pair<i32, i32>> seen;  // frame, sound at each repeat
  // The entry made update 1 of the cycle, so the four updates with byte 6 up are 2 to 5, and the
  // five with it held are 6 to 9 and the first of the next cycle. Each pass runs nine updates, as
  // long as a cycle, so the phase stays the same.
  for (u32 cycle = 0; cycle < 4; ++cycle) {
    keys({});
    for (u32 i = 0; i < 4; ++i) player_update_state52(a);
    keys({6});
    // Reset so that the value read below comes from this repeat and not from an earlier one.
    player_pending_sound = -1;
    for (u32 i = 0; i < 5; ++i) player_update_state52(a);
    ASSERT_EQ(at(a)->state, 52) << cycle;
    seen.emplace_back(at(a)->frame, player_pending_sound.get());
  }
  // The first two repeats stay on frame 3. The third moves to frame 4 with sound 106, and the
  // fourth keeps that frame but goes back to sound 103.
  EXPECT_EQ(seen, (std::vector<std::pair<i32, i32>>{{3, 103}, {3, 103}, {4, 106}, {4, 103}}));
  EXPECT_EQ(count_of("player_touch_map_items"), 4u);
  EXPECT_NE(at(a)->x, kX) << "still at the searched point";
  // Holding 6 from the start never repeats.
  place(0, 51, {6});
  player_enter_state52(a);
  for (u32 i = 0; i < 8; ++i) player_update_state52(a);
  EXPECT_EQ(at(a)->state, 53);
}

TEST_F(TubeSpin, EveryWayOutRestoresTheEntryPosition) {
  struct row {
    std::initializer_list<u32> bytes;
    u32 cling_disabled;
    i32 state;
  };
  // Bytes 19 and 21 together leave the spin running, and a disabled cling lets go with no press at
  // all.
  for (const row& r : {row{{20}, 0, 57}, row{{}, 1, 57}, row{{19}, 0, 47}, row{{19, 21}, 0, 52}}) {
    place(0x400000, 51, {});
    at(a)->flags |= kActorFlipX;
    player_enter_state52(a);
    // The search must have moved the player, or the position checks below would pass even if
    // nothing were restored.
    ASSERT_NE(at(a)->x, kX);
    keys(r.bytes);
    player_cling_disabled = r.cling_disabled;
    if (r.state == 47) player_world::pad(2);  // up held: the way out takes its angle
    player_update_state52(a);
    // A guest word outside the actor, which place does not reset, so it must not stay set for the
    // next row.
    player_cling_disabled = 0;
    EXPECT_EQ(at(a)->state, r.state);
    if (r.state == 52) continue;
    EXPECT_EQ(at(a)->x, kX);
    EXPECT_EQ(at(a)->y, kY);
    if (r.state == 47) EXPECT_EQ(at(a)->angle, 0) << "the held direction";
    // The entry turned 0x400000 by 0x3C0000 to 0x7C0000, and letting go rounds that to a multiple
    // of 0x400000.
    if (r.state == 57) EXPECT_EQ(at(a)->angle, 0x800000) << "the nearest quarter turn of 0x7C0000";
  }
}

TEST_F(TubeSpin, EndKeepsThePoseHeldAtItsStart) {
  for (const bool held : {true, false}) {
    place(0x400000, 51, {});
    player_enter_state52(a);
    for (u32 i = 0; i < 7; ++i) player_update_state52(a);
    // The byte is held only for the update that ends the cycle, since that is where the pose is
    // chosen. Down gives 0x800000; with nothing held it comes out at 0x400000, the angle the spin
    // began with.
    if (held) keys({3});
    player_update_state52(a);
    ASSERT_EQ(at(a)->state, 53);
    // Released at once, so the pose checked in the loop must have been stored and not read from
    // the pad again.
    keys({});
    const i32 pose = held ? 0x800000 : 0x400000;
    EXPECT_EQ(at(a)->angle, pose);
    std::vector<i32> frames;
    while (at(a)->state == 53 && frames.size() < 20) {
      player_update_state53(a);
      if (at(a)->state != 53) break;
      frames.push_back(at(a)->frame);
      EXPECT_EQ(at(a)->angle, pose);
    }
    EXPECT_EQ(frames, (std::vector<i32>{6, 6, 7, 7}));
    EXPECT_EQ(at(a)->state, 46);
  }
}

// --- state 47, the tail whip
TEST_F(Tube, TailWhipRunsAtHalfRateAndEndsInTheCrawl) {
  for (const bool item : {false, true}) {
    player_held_item = item ? 0x1234 : 0;
    place(0, 46, {});
    player_enter_state47(a);
    std::vector<i32> frames{at(a)->frame};
    while (at(a)->state == 47 && frames.size() < 30) {
      player_update_state47(a);
      if (at(a)->state == 47) frames.push_back(at(a)->frame);
    }
    // The list holds the frame left by the entry and one more for each update that stays in 47. It
    // ends at frame 8, about two updates for each frame. The limit of 30 stops the loop if the
    // state never ends.
    EXPECT_EQ(frames.size(), 17u);
    EXPECT_EQ(frames.back(), 8);
    EXPECT_EQ(count_of("player_attack"), 8u);
    EXPECT_EQ(at(a)->state, item ? 48 : 46);
    EXPECT_EQ(count_of("player_clear_attack_request"), 1u);
  }
  // 5 or 6 without 4: with an item to 48, whose own first update takes the same press.
  struct row {
    std::initializer_list<u32> bytes;
    u32 item;
    i32 state;
  };
  // With an item, 20 and 21 first lead to 48, which makes the one player_use_item call, and then
  // on to 57 or 33. Without an item that call is absent and the ways out are 57 and 51. Byte 19
  // held beside 20 keeps the whip going.
  for (const row& r :
       {row{{20}, 0, 57}, row{{21}, 0, 51}, row{{20}, 1, 57}, row{{21}, 1, 33}, row{{20, 19}, 0, 47}}) {
    player_held_item = r.item;
    place(0, 46, {});
    player_enter_state47(a);
    keys(r.bytes);
    player_update_state47(a);
    EXPECT_EQ(at(a)->state, r.state);
    EXPECT_EQ(count_of("player_use_item"), r.item);
  }
  player_held_item = 0;
}

// --- states 48 and 60, using the item
TEST_F(Tube, ItemStatesLastTwelveFramesAndStartThePowerUpOnEveryWayOut) {
  struct row {
    i32 state, ends;
    u32 item;
  };
  for (const row& r : {row{48, 46, 0}, row{48, 46, 1}, row{60, 61, 1}, row{60, 61, 0}}) {
    player_held_item = r.item ? 0x1234 : 0;
    place(0, 46, {});
    if (r.state == 48)
      player_enter_state48(a);
    else
      player_enter_state60(a);
    // State 48 makes the call with or without an item, state 60 only when one is held.
    EXPECT_EQ(count_of("player_use_item"), r.state == 48 || r.item ? 1u : 0u);
    // Starts at 1 because the entry runs the first update itself; eleven more follow.
    u32 updates = 1;
    while (at(a)->state == r.state && updates < 30) {
      if (r.state == 48)
        player_update_state48(a);
      else
        player_update_state60(a);
      ++updates;
    }
    EXPECT_EQ(updates, 12u) << r.state;
    EXPECT_EQ(at(a)->state, r.ends);
    EXPECT_EQ(count_of("player_start_powerup"), 1u);
  }
  player_held_item = 0;
  struct cut {
    i32 state;
    std::initializer_list<u32> bytes;
    i32 to;
  };
  // Bytes 20 and 21 cut either state short, each to its own target, and 19 held beside them
  // prevents the cut.
  for (const cut& c : {cut{48, {20}, 57}, cut{48, {21}, 33}, cut{60, {20}, 77}, cut{60, {21}, 72},
                       cut{48, {19, 20}, 48}, cut{60, {19, 21}, 60}}) {
    place(0, 46, {});
    if (c.state == 48)
      player_enter_state48(a);
    else
      player_enter_state60(a);
    keys(c.bytes);
    // Emptied after the entry, so the calls counted below belong to the one update that may cut
    // the state.
    calls().clear();
    if (c.state == 48)
      player_update_state48(a);
    else
      player_update_state60(a);
    EXPECT_EQ(at(a)->state, c.to) << c.state;
    // The power-up must start on a cut as well, or an item already used would have no effect.
    // While the state goes on, it must not start yet.
    EXPECT_EQ(count_of("player_start_powerup"), c.to == c.state ? 0u : 1u);
  }
}

// --- the holds
TEST_F(Tube, HoldsLaunchTheFirstFrameWithoutTheRequestOrTheGround) {
  player_launch_vy = px(-9);
  player_launch_rise = 6;
  player_launch_vx = px(3);
  player_speed_limit_a = px(5);
  // The power-up raises local0 from 5 to 8 and leaves the other launch values alone.
  for (const bool powered : {false, true}) {
    player_jump_powerup = powered ? 1 : 0;
    place(0, 0, {});
    player_attach_request = 1;
    player_attached = 1;
    // An answer of 1 means there is ground, so the entry holds the player. With 0 the entry
    // launches at once, as checked further down.
    answer("player_step_to_ground", 1);
    player_enter_state83(a);
    EXPECT_EQ(at(a)->state, 83);
    EXPECT_EQ(at(a)->vy, px(-9));
    EXPECT_EQ(at(a)->vx, px(3));
    EXPECT_EQ(at(a)->local0, powered ? 8 : 5);
    EXPECT_EQ(at(a)->local1, px(-9));
    EXPECT_EQ(at(a)->local2, 6);
    // In 16.16 units 0x14000 is 1.25 px and the limit 0xE0000 is 14 px. The launch values are set
    // by the entry, before the hold is over.
    EXPECT_EQ(at(a)->ay, 0x14000);
    EXPECT_EQ(at(a)->vy_limit, 0xE0000);
    EXPECT_EQ(at(a)->vx_limit, px(5));
    player_update_state83(a);
    EXPECT_EQ(at(a)->state, 83) << "held while the request is raised again";
    // The hold ends on the first update that finds the request down. That same update clears
    // player_attached and runs the update of state 12, so no frame passes between hold and launch.
    player_attach_request = 0;
    player_update_state83(a);
    EXPECT_EQ(at(a)->state, 12);
    EXPECT_EQ(at(a)->frame, 2);
    EXPECT_EQ(player_attached.get(), 0u);
    EXPECT_EQ(count_of("player_update_state12"), 1u);
    calls().clear();
  }
  player_jump_powerup = 0;
  // No ground: launched at once; state 84 runs the bounce's update as state 84.
  place(0, 4, {});
  // The request is up here, yet the missing ground overrides it. State 84 keeps its number while
  // player_update_state5 does the work.
  player_attach_request = 1;
  answer("player_step_to_ground", 0);
  player_enter_state84(a);
  EXPECT_EQ(at(a)->state, 84);
  EXPECT_EQ(at(a)->anim, 46);
  EXPECT_EQ(at(a)->local0, 6);
  EXPECT_EQ(at(a)->vy, px(-9));
  EXPECT_EQ(count_of("player_update_state5"), 1u);
  place(0, 0, {});
  // State 83 has no such sharing: without ground its entry goes straight on to state 12.
  player_enter_state83(a);
  EXPECT_EQ(at(a)->state, 12);
}

TEST_F(Tube, GrabPointSnapsToTheAnchorThenTheTubeTravelStarts) {
  place(0, 0, {});
  // The 5 is a fraction of a pixel, which shows that the anchor is copied whole and not rounded to
  // pixels.
  player_anchor_x = px(321) + 5;
  player_anchor_y = px(77);
  player_tube_entry = 1;
  player_enter_state86(a);
  EXPECT_EQ(calls_of("sfx_play_at_actor").at(0).args, (std::vector<u32>{a, 236, 128, 96}));
  EXPECT_EQ(at(a)->x, px(321) + 5);
  EXPECT_EQ(at(a)->y, px(77));
  // 0xC000 is three quarters of 0x10000.
  EXPECT_EQ(at(a)->scale_x, 0xC000);
  EXPECT_EQ(at(a)->scale_y, 0xC000);
  EXPECT_EQ(at(a)->state, 86);
  wall().attribute = [](i32, i32) { return 89u; };
  player_update_state86(a);
  EXPECT_EQ(at(a)->state, 87);
  EXPECT_EQ(at(a)->anim, 48);
  // Centred 16 px into its tile (320 + 16), then one step right.
  EXPECT_EQ(at(a)->x, px(336 + 8));
  EXPECT_EQ(at(a)->y, px(64 + 16));
  EXPECT_EQ(at(a)->frame, 1);
  EXPECT_EQ(at(a)->angle, 0x400000);
  EXPECT_EQ(count_of("map_cell_attribute"), 0u) << "the first update takes the entry direction";
  // In pixels, the eight words from camera_band_x on. Each pair of limits lies two pixels apart,
  // around 160 or 120.
  const i32 window[] = {159, 161, 119, 121, 159, 161, 159, 161};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(static_cast<i32>(rd32(camera_band_x + 4 * i)), px(window[i])) << i;
  EXPECT_EQ(calls_of("voice_play").at(0).args[0], 73u);
}

TEST_F(Tube, TravelTurnsOnlyNearTheTileCentre) {
  // Moving right (1) onto a straight-down tile (91).
  wall().attribute = [](i32, i32) { return 91u; };
  struct row {
    i32 xi, yi;
    bool turns;
  };
  // The offset within the 32 px tile must be 12 to 20 on both axes; 11 and 21 fall outside. The
  // turn does not centre the player first: from (19, 14) x stays at 320 + 19 and the 8 px go down
  // at once.
  for (const row& r : {row{16, 16, true}, row{12, 20, true}, row{20, 12, true}, row{11, 16, false},
                       row{21, 16, false}, row{16, 11, false}, row{16, 21, false}, row{19, 14, true}}) {
    place(0x400000, 87, {});
    at(a)->x = px(320 + r.xi);
    at(a)->y = px(64 + r.yi);
    // A local0 of 1 marks a travel past its first update, so the tile is read; local1 is the
    // current direction.
    at(a)->local0 = 1;
    at(a)->local1 = 1;
    at(a)->frame = 4;
    player_update_state87(a);
    EXPECT_EQ(at(a)->local1, r.turns ? 3 : 1) << r.xi << " " << r.yi;
    // Travelling on steps frame 4 to 5. A turn sets -1, so that the next step brings the frame to
    // 0.
    EXPECT_EQ(at(a)->frame, r.turns ? -1 : 5);
    EXPECT_EQ(at(a)->y, px(64 + r.yi + (r.turns ? 8 : 0)));
    EXPECT_EQ(at(a)->x, px(320 + r.xi + (r.turns ? 0 : 8)));
  }
  // The travel sound every eighth frame.
  u32 sounds = 0;
  // Sixteen counter values in a row hold two multiples of eight. Place puts the player back each
  // time, so only the counter differs.
  for (i32 f = 0; f < 16; ++f) {
    frame_counter = f;
    calls().clear();
    place(0x400000, 87, {});
    at(a)->local0 = 1;
    at(a)->local1 = 3;
    player_update_state87(a);
    sounds += static_cast<u32>(count_of("sfx_play_at_actor_fixed"));
  }
  EXPECT_EQ(sounds, 2u);
}

TEST_F(Tube, JunctionsAndCases) {
  struct row {
    u32 attr;
    i32 now;
    std::initializer_list<u32> bytes;
    u32 left, right, up, down;  // the neighbours' attributes
    i32 d;
  };
  // In these rows a held direction is taken where the neighbour on that side has attribute 88 plus
  // the direction: 88 left, 89 right, 90 up, 91 down. A held reversal is passed over, but a
  // refused neighbour ends the choice, which then falls back to the default.
  const row rows[] = {
      {93, 1, {}, 0, 0, 0, 0, 1},        // the default
      {93, 1, {0}, 88, 0, 0, 0, 1},      // the reversal is ignored
      {93, 1, {2}, 0, 0, 90, 0, 2},      // up to an up tile
      {93, 1, {2, 3}, 0, 0, 88, 91, 1},  // up to another tile: the default, down not tried
      {94, 3, {0}, 88, 0, 0, 0, 0},      // left from going down
      {92, 2, {1}, 0, 89, 0, 0, 1},      // right
      {95, 1, {3}, 0, 0, 0, 91, 3},      // down
      {92, 0, {1, 2}, 0, 89, 90, 0, 2},  // right is the reversal: up is next
      {96, 2, {}, 0, 0, 0, 0, 2},        // keep
      {97, 3, {}, 0, 0, 0, 0, 3},        // the move entry: the kept direction
      {117, 0, {}, 0, 0, 0, 0, 1},       // attribute - 116
      {89, 0, {}, 0, 0, 0, 0, 1},        // straight
  };
  for (const row& r : rows) {
    constexpr i32 c = px(336);  // a tile centre
    wall().attribute = [&](i32 x, i32 y) {
      // The double tells the tiles apart by coordinate: off the centre on one axis is the
      // neighbour on that side, the centre itself is the player's own tile.
      if (x < c) return r.left;
      if (x > c) return r.right;
      if (y < c) return r.up;
      if (y > c) return r.down;
      return r.attr;
    };
    place(0, 87, r.bytes);
    at(a)->x = c;
    at(a)->y = c;
    at(a)->local0 = 1;
    at(a)->local1 = r.now;
    player_update_state87(a);
    EXPECT_EQ(at(a)->local1, r.d) << r.attr << " " << r.now;
  }
  // The store entry moves nothing.
  wall().attribute = [](i32, i32) { return 98u; };
  place(0, 87, {});
  at(a)->local0 = 1;
  at(a)->local1 = 2;
  player_update_state87(a);
  EXPECT_EQ(at(a)->x, kX);
  EXPECT_EQ(at(a)->y, kY);
  // The direction survives the store case.
  EXPECT_EQ(at(a)->local1, 2);
}

TEST_F(Tube, LeavingGivesTheRowSpeedAndTheTumble) {
  // The byte table covers 88 to 119, so 50 and 120 lie on either side of it and must leave without
  // reading a byte. They end just as 99 does, whose byte names the leave case.
  for (const u32 attr : {50u, 99u, 120u}) {
    wall().attribute = [&](i32, i32) { return attr; };
    place(0, 87, {});
    at(a)->local0 = 1;
    at(a)->local1 = 2;
    at(a)->ax = 7;
    // The state's update is called without the step that would use up the pending state, so the 16
    // of one row would otherwise still stand in the next.
    at(a)->pending_state = -1;
    player_update_state87(a);
    EXPECT_EQ(calls_of("sfx_play_at_actor").at(0).args[1], 237u) << attr;
    EXPECT_EQ(at(a)->vx, 0);
    // The speed is the motion row of direction 2, no x and 8 px up.
    EXPECT_EQ(at(a)->vy, px(-8));
    EXPECT_EQ(at(a)->ax, 0);
    EXPECT_EQ(at(a)->pending_state, 16);
    EXPECT_EQ(at(a)->angle, 0);
    EXPECT_EQ(at(a)->y, kY - px(8)) << "the last step still runs";
  }
}

// --- hostile level data
TEST_F(Tube, DirectionsOutsideTheTableLeaveWithNoSpeed) {
  struct row {
    i32 entry;
    u32 attr;  // 0: the first update
  };
  // The first two rows bring a bad entry direction, 7 or -1. Attribute 100 is a straight tile and
  // gives 100 - 88 = 12, and 50 leaves while the kept direction is -1. The motion table has four
  // rows, so none of these may index it.
  for (const row& r : {row{7, 0}, row{-1, 0}, row{1, 100}, row{-1, 50}}) {
    wall().attribute = [&](i32, i32) { return r.attr; };
    place(0, 87, {});
    at(a)->local0 = r.attr == 0 ? 0 : 1;
    at(a)->local1 = r.entry;
    at(a)->x = px(336);
    at(a)->y = px(336);
    // Nonzero at first, so the zeros below prove that the speed was written.
    at(a)->vx = 99;
    at(a)->vy = 99;
    testing::internal::CaptureStderr();
    player_update_state87(a);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t line = err.find("[player] tube travel");
    EXPECT_NE(line, std::string::npos) << r.entry;
    // The report must come exactly once for an update, even though the direction serves both the
    // step and the leaving speed.
    EXPECT_EQ(err.find("[player] tube travel", line + 1), std::string::npos) << err;
    EXPECT_EQ(at(a)->vx, 0);
    EXPECT_EQ(at(a)->vy, 0);
    EXPECT_EQ(at(a)->pending_state, 16);
    EXPECT_EQ(at(a)->x, px(336));
  }
}

using TubeDeath = TubeSpin;
TEST_F(TubeDeath, CaseBytesAndSearchRowsNeverLeaveTheirTables) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Byte 5 belongs to attribute 93. The case words have indexes 0 to 6, so a 9 would read past
  // their end.
  wr8(tube_case_bytes + 5, 9);
  wall().attribute = [](i32, i32) { return 93u; };
  place(0, 87, {});
  at(a)->local0 = 1;
  EXPECT_DEATH(player_update_state87(a), "tube case byte 9 of attribute 93");
  // Rows whose offset never comes back to (0, 0): no step, a step that skips 0 at every wrap,
  // two axes that reach 0 at different steps.
  const tube_search_row bad[] = {
      {px(-12), 0, 0, 0}, {px(-10), 0, px(4), 0}, {px(-8), px(-12), px(4), px(4)}, {0, px(-4), 0, 0}};
  // The first and last rows never move on the axis that is off zero. The second runs -10, -6, -2,
  // 2 px. In the third, x is 0 after two steps and y after three. Followed blindly, each search
  // would never end.
  for (const tube_search_row& row : bad) {
    // Offset 16 is row 1, the one that angle 0x400000 selects.
    guest_write(tube_search_table + 16, row);
    place(0x400000, 51, {});
    EXPECT_DEATH(player_enter_state52(a), "tube_search_table row 1 never brings") << row.start_x;
  }
}

// The search follows its row until the offset is (0, 0) again, however the row gets there.
TEST_F(TubeSpin, SearchRowsThatComeBackToZeroAreFollowed) {
  // No point is enclosed, so no search stops early and the number of tests is the length of the
  // row.
  wall().side_full = [](u32, i32, i32) { return false; };
  struct row {
    tube_search_row r;
    size_t tests;
    i32 dx, dy;  // the last tested offset
  };
  // The check for zero comes after a step, so a row of zeros is still tested once. The last row
  // climbs from 12 px by 4 px: a 32-bit word holds 16384 such steps and three are already behind,
  // which leaves 16381 tests, the last at -4 px.
  for (const row& c : std::vector<row>{
           {{0, 0, 0, 0}, 1, 0, 0},                             // ends after its one test, at (0, 0)
           {{0, px(-8), 0, px(4)}, 2, 0, px(-4)},               // one axis still
           {{px(-8), px(8), px(4), px(-4)}, 2, px(-4), px(4)},  // both axes together
           {{px(12), 0, px(4), 0}, 16381, px(-4), 0},           // past the top of the word and back
       }) {
    guest_write(tube_search_table + 16, c.r);
    place(0x400000, 51, {});
    player_enter_state52(a);
    EXPECT_EQ(calls_of("player_sensor_enclosed").size(), c.tests) << c.r.start_x;
    // The first update restores nothing but turns: the searched point is where the spin sits.
    EXPECT_EQ(at(a)->x, kX + c.dx) << c.r.start_x;
    EXPECT_EQ(at(a)->y, kY + c.dy) << c.r.start_x;
  }
}

TEST(TubeDispatch, EntriesAreRegisteredAndInnerOnesStop) {
  // The list holds whole routines and also addresses inside one; both kinds must be found, so that
  // a jump to an inner address meets a routine that can report it.
  for (u32 va : {0x426CA0u, 0x426690u, 0x426620u, 0x4264C0u, 0x412D00u, 0x412B50u, 0x412EE0u, 0x412DE0u,
                 0x413BA0u, 0x413AC0u, 0x415040u, 0x414FA0u, 0x415120u, 0x415080u, 0x415650u, 0x415600u,
                 0x415720u, 0x4156E0u, 0x4157E0u, 0x415790u, 0x415B20u, 0x415820u, 0x415A28u, 0x415AD1u,
                 0x415B90u, 0x415B80u, 0x426B38u, 0x426B41u, 0x426BFAu, 0x426C2Fu, 0x426C7Du})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
}

using TubeDispatchDeath = PlayerTest;
TEST_F(TubeDispatchDeath, InnerEntriesStopLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Found by the lookup, but not usable as entries: starting there would skip the beginning of the
  // routine, so the call stops with a message.
  for (u32 va : {0x426B38u, 0x426C7Du})
    EXPECT_DEATH(recomp_icall(va, {0}), "entered in its middle") << std::hex << va;
}

}  // namespace
}  // namespace player_test
