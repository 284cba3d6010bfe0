// The ground and air states driven through the frame with pad bytes: standing, idling,
// walking, running, sliding, pushing, the jump, the fall, the tumble and air steering.
#include <gtest/gtest.h>

#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "graphics/game_words.h"
#include "player_fixture.h"

namespace player_test {
namespace {

using tov_test::player_world;

// Runs the standing, moving and airborne states against a fake world and compares speeds, frames
// and recorded calls with worked-out numbers. Most cases step whole frames through after_frame()
// or player_update(); where single updates are counted, a test calls the state's own update
// function directly. A change of state often runs the new state's first update in the same call,
// so expected speeds and counts include that step. Pad bytes and answers last until they are
// replaced, which is why loops clear the pad and set their answers again for each case.
class Ground : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    a = make_player(0);
    player_health = 3;
    level_id = 9;
    calls().clear();
  }
  // The state after one frame with these pad bytes held.
  i32 after_frame(std::initializer_list<u32> bytes) {
    // Cleared first, so a button from the frame before is released unless it is listed again.
    player_world::pad_clear();
    for (u32 b : bytes) player_world::pad(b);
    player_update(a);
    return at(a)->state;
  }
  u32 a = 0;
};

TEST_F(Ground, StandingAnswersThePadFirstMatchFirst) {
  struct row {
    std::vector<u32> bytes;
    i32 state;
  };
  // The walk's own UPDATE runs at once: right from facing left is a walk turn.
  at(a)->flags &= ~kActorFlipX;
  // Rows with two bytes fix the order of the tests: 3 is looked at before 0, 21 before 20, and 20
  // before 19. The last row shows that an empty pad keeps standing.
  for (const row& r : std::vector<row>{{{0}, 21},
                                       {{1}, 27},
                                       {{3, 0}, 29},
                                       {{21, 20}, 28},
                                       {{20, 19}, 41},
                                       {{19}, 37},
                                       {{2}, 6},
                                       {{}, 0}}) {
    // The pad is emptied before the entry, whose own update would otherwise act on the previous
    // row's buttons. The facing is set to the left again afterwards because a row may have turned
    // it.
    player_world::pad_clear();
    player_enter_state0(a);
    at(a)->flags &= ~kActorFlipX;
    for (u32 b : r.bytes) player_world::pad(b);
    player_update(a);
    EXPECT_EQ(at(a)->state, r.state) << r.bytes.size();
  }
  player_world::pad_clear();
  player_enter_state0(a);
  after_frame({0});
  EXPECT_EQ(at(a)->vx, px(-3) - 0x3000) << "walked left at 3 px, then accelerated";
  EXPECT_EQ(at(a)->flags & kActorFlipX, 0u);
}

TEST_F(Ground, SpecialLevelReadsNoPadButAnimates) {
  level_id = kSpecialLevel;
  player_enter_state0(a);
  const i32 f = at(a)->frame;
  calls().clear();
  // Bytes 0, 3 and 20 would each leave standing on an ordinary level, so staying in state 0 shows
  // that the pad was not read.
  for (u32 i = 0; i < 8; ++i) after_frame({0, 1, 3, 20});
  EXPECT_EQ(at(a)->state, 0);
  EXPECT_EQ(count_of("player_step_to_ground"), 0u);
  EXPECT_EQ(at(a)->frame, f + 2) << "a frame every fourth frame";
}

TEST_F(Ground, IdleSetIsAskedForAfter640Or240Frames) {
  struct row {
    const char* what;
    u32 level_set;
    bool from_idle;
    u32 frames;
  };
  level_second_bundle_open = 1;
  // The idle counter in local4 steps every fourth frame and the set is asked for at 160, which
  // makes 640 frames. After the idle animation it starts at 100, so 60 steps or 240 frames remain.
  // A level with its own set waits 240 frames as well.
  for (const row& r : std::vector<row>{{"plain", 0, false, 640},
                                       {"level set", 5, false, 240},
                                       {"after the idle animation", 0, true, 240}}) {
    SCOPED_TRACE(r.what);
    level_idle_set = r.level_set;
    idle_set_number = 0;
    idle_set_loading = 0;
    idle_set_loaded = 0;
    // Fills the fifteen bytes the choice is made from with 20 to 34, so a set picked there can be
    // recognised by its range.
    for (u32 i = 0; i < 15; ++i) world().image().bytes(0x45AA70 + i, {static_cast<u8>(20 + i)});
    // The entry takes the starting count from the state it came from, so 11 is written before the
    // call.
    at(a)->state = r.from_idle ? 11 : 0;
    player_enter_state0(a);
    calls().clear();
    u32 asked_at = 0;
    for (u32 f = 1; f <= 700 && asked_at == 0; ++f) {
      after_frame({});
      if (count_of("loader_queue")) asked_at = f;
    }
    // The ENTER runs its own UPDATE once: its step counts too.
    EXPECT_NEAR(static_cast<double>(asked_at), r.frames, 4.0);
    // The second argument is the number of the set: the level's own when it has one, otherwise one
    // of the fifteen.
    const u32 set = calls_of("loader_queue")[0].args[1];
    if (r.level_set)
      EXPECT_EQ(set, r.level_set);
    else
      EXPECT_TRUE(set >= 20 && set < 35) << set;
  }
}

TEST_F(Ground, IdleAnimationStartsWhenTheSetArrivesAndReturnsToStanding) {
  level_second_bundle_open = 1;
  level_idle_set = 5;
  player_enter_state0(a);
  // One step short of 160, and with local0 at 0 the step falls due in the very next frame.
  at(a)->local4 = 159;
  at(a)->local0 = 0;
  after_frame({});
  ASSERT_EQ(count_of("loader_queue"), 1u);
  // The set arrives: its first script is word 0 of word 0 of its script table.
  const u32 script = world().words({0x1234});
  const u32 table = world().words({world().words({script})});
  const u32 set = world().words({0, table, 0, 0, 0});
  answer("sprite_set_build", set);
  // The load is only recorded here, so its result is written by hand to let the waiting state go
  // on.
  idle_set_result = world().words({0x5000});
  for (u32 i = 0; i < 8 && at(a)->state == 0; ++i) after_frame({});
  ASSERT_EQ(at(a)->state, 11);
  EXPECT_EQ(at(a)->script_main.pc, script);
  // An answer of 1 tells the state that its script has ended.
  answer("actor_script_step", 1);
  after_frame({});
  EXPECT_EQ(at(a)->state, 0);
  // Standing resumes at 100 instead of 0, so the next idle animation comes sooner.
  EXPECT_EQ(at(a)->local4, 100);
}

TEST_F(Ground, TeeteringUsesAnimation65AndWrapsPast29) {
  answer("player_probe_ground_at", static_cast<u32>(px(40)));  // far: a ledge both sides
  player_enter_state0(a);
  // One past the last frame of the teetering animation, so the first update has to wrap.
  at(a)->frame = 30;
  after_frame({});
  EXPECT_EQ(at(a)->anim, 65);
  EXPECT_LE(at(a)->frame, 1);
  EXPECT_EQ(calls_of("voice_play").at(0).args[0], 24u);
  // Two frames per animation frame; leaving the ledge keeps animation 65.
  const i32 f = at(a)->frame;
  answer("player_probe_ground_at", 0);
  for (u32 i = 0; i < 4; ++i) after_frame({});
  EXPECT_EQ(at(a)->anim, 65);
  EXPECT_EQ(at(a)->frame, f + 2);
  // A support under the player: no teetering.
  answer("player_probe_ground_at", static_cast<u32>(px(40)));
  player_enter_state0(a);
  // The ledge is still on both sides; the support alone has to bring back the plain standing
  // animation 41.
  at(a)->support = world().alloc(516);
  at(a)->support2 = 0;
  player_idle_input_done = 0;
  player_update_state0(a);
  EXPECT_EQ(at(a)->anim, 41);
}

TEST_F(Ground, WalkAndRunStepFramesByDistance) {
  at(a)->flags |= kActorFlipX;
  // Walking at its 6 px limit: 9 px per frame step, so 2 steps per 3 frames.
  after_frame({1});
  ASSERT_EQ(at(a)->state, 21);
  EXPECT_EQ(at(a)->vx, px(3) + 0x3000);
  at(a)->vx = px(6);
  // Clears the distance gathered so far, so the count is exact: nine frames at 6 px make 54 px,
  // which is six steps of 9 px.
  at(a)->local1 = 0;
  const i32 f = at(a)->frame;
  for (u32 i = 0; i < 9; ++i) after_frame({1});
  EXPECT_EQ(at(a)->frame - f, 6);
  // Running at 9 px: 11 px per step.
  after_frame({1, 8});
  ASSERT_EQ(at(a)->state, 22);
  at(a)->vx = px(9);
  at(a)->local1 = 0;
  const i32 g = at(a)->frame;
  // Eleven frames at 9 px make 99 px, which is nine steps of 11 px. A vx that was still changing
  // would spoil both counts.
  for (u32 i = 0; i < 11; ++i) after_frame({1, 8});
  EXPECT_EQ(at(a)->frame - g, 9);
  // Releasing run walks again at 3 px.
  after_frame({1});
  EXPECT_EQ(at(a)->state, 21);
  EXPECT_EQ(at(a)->vx, px(3) + 0x3000);
  // Nothing held: the settle ends in standing.
  after_frame({});
  EXPECT_EQ(at(a)->state, 0);
}

TEST_F(Ground, WallAheadPushesTwoPixelsAndWalksWhenItGoes) {
  at(a)->flags |= kActorFlipX;
  after_frame({1});
  answer("tile_probe_ahead", 1);
  after_frame({1});
  ASSERT_EQ(at(a)->state, 10);
  EXPECT_EQ(calls_of("tile_probe_ahead").back().args[3], static_cast<u32>(px(-24)));
  const i32 x = at(a)->x;
  after_frame({1});
  EXPECT_EQ(at(a)->state, 10);
  EXPECT_EQ(at(a)->x, x + px(2));
  answer("tile_probe_ahead", 0);
  after_frame({1});
  EXPECT_EQ(at(a)->state, 21);
  // The wall's absence is noticed after the push has moved another 2 px, so the two pushes make 4.
  // The walk's first update then adds its starting 3 px plus one acceleration step of 0x3000.
  EXPECT_EQ(at(a)->x, x + px(4) + px(3) + 0x3000) << "the push step stays, then the walk";
  // Released facing direction stands.
  answer("tile_probe_ahead", 1);
  after_frame({1});
  after_frame({});
  EXPECT_EQ(at(a)->state, 0);
}

TEST_F(Ground, SlidesOnSupportBitsAndTiles) {
  const u32 support = world().alloc(516);
  struct row {
    u32 support_bits;
    u32 tile_flags;
    bool right;
  };
  // Support bits 0x600 slide right; tiles with both slide bits slide left.
  world().cell(3, 6, 0, 7);
  // The added bits work in opposite ways: on a support 0x400 beside 0x200 turns the slide to the
  // right, while on a tile 0x4000004 beside 0x8000002 turns it to the left.
  for (const row& r :
       std::vector<row>{{0x600, 0, true}, {0x200, 0, false}, {0, 0xC000006, false}, {0, 0x8000002, true}}) {
    world().image().u32_at(tile_attribute_table + 32 * 7, r.tile_flags);
    actor_at(support)->local7 = static_cast<i32>(r.support_bits);
    at(a)->support = r.support_bits ? support : 0;
    at(a)->x = px(3 * 32 + 4);
    at(a)->y = px(6 * 32 + 4);
    at(a)->flags ^= kActorFlipX * (r.right ? 0 : 1);
    player_enter_state0(a);
    // Written again because the entry has run an update of its own since the support was first
    // set.
    at(a)->support = r.support_bits ? support : 0;
    at(a)->support2 = 0;
    player_idle_input_done = 0;
    player_update_state0(a);
    ASSERT_EQ(at(a)->state, 9);
    EXPECT_EQ((at(a)->flags & kActorFlipX) != 0, r.right);
    EXPECT_EQ(at(a)->ax, 0) << "the slide accelerates from the next frame";
    player_update_state9(a);
    EXPECT_EQ(at(a)->ax, r.right ? px(1) : px(-1));
  }
}

TEST_F(Ground, ACellAttributePastTheTableHasNoFlags) {
  // Attributes 0-125 have entries; 0xFFFF would read 2 MB past the table, outside memory here.
  EXPECT_FALSE(guest_span_ok(tile_attribute_table + 32 * 0xFFFF, 4));
  world().cell(3, 6, 0, 0xFFFF);
  at(a)->support = 0;
  at(a)->x = px(3 * 32 + 4);
  at(a)->y = px(6 * 32 + 4);
  player_enter_state0(a);
  at(a)->support = 0;
  at(a)->support2 = 0;
  player_idle_input_done = 0;
  player_update_state0(a);
  EXPECT_NE(at(a)->state, 9) << "no slide on a cell without flags";
  // Standing does not start a slide here, so 9 is entered directly to cover a slide that is
  // already under way.
  player_enter_state9(a);
  player_update_state9(a);
  EXPECT_EQ(at(a)->state, 24) << "the slide ends at once";
}

TEST_F(Ground, HeldJumpKeepsTheLaunchSpeedForFiveUpdates) {
  answer("player_step_to_ground", 0);
  for (const bool powered : {false, true}) {
    SCOPED_TRACE(powered);
    player_jump_powerup = powered;
    at(a)->vy = 0;
    player_world::pad_clear();
    player_world::pad(5);
    player_jump_start(a);
    // The first value is from the update that the jump's start runs itself, so index 0 is already
    // one held update.
    std::vector<i32> vys{at(a)->vy};
    for (u32 i = 0; i < 9 && at(a)->state == 12; ++i) {
      player_update_state12(a);
      vys.push_back(at(a)->vy);
    }
    // The plain launch word is about -12.2 px per update, against -14 with the power-up.
    const i32 launch = powered ? px(-14) : static_cast<i32>(0xFFF3CCCDu);
    const u32 held = powered ? 8 : 5;
    // The vy after each UPDATE's move: launch + gravity while held.
    for (u32 i = 0; i < held; ++i) EXPECT_EQ(vys[i], launch + 0x14000) << i;
    EXPECT_EQ(vys[held], launch + 2 * 0x14000);
  }
}

TEST_F(Ground, JumpTurnsIntoAFallAtTheTop) {
  for (const bool water : {false, true}) {
    SCOPED_TRACE(water);
    answer("player_in_water", water);
    player_jump_start(a);
    at(a)->local0 = 0;
    // One unit above the limit after a single step of gravity. The first update still tests the
    // value from before that step and stays in 12; the second sees the limit passed and falls.
    at(a)->vy = (water ? px(-4) : px(-2)) - 0x14000 + 1;
    player_world::pad_clear();
    player_update_state12(a);
    EXPECT_EQ(at(a)->state, 12) << "still at the limit";
    player_update_state12(a);
    EXPECT_EQ(at(a)->state, 13);
  }
}

TEST_F(Ground, FallFromRestShowsFrames4Then3Then4) {
  answer("player_follow_ground", 0);
  // With this set the fall's entry runs its first update, so the first frame in the list already
  // comes from an update.
  demo_running = 1;
  at(a)->vy = 0;
  player_fall_start(a);
  std::vector<i32> f{at(a)->frame};
  for (u32 i = 0; i < 2; ++i) {
    player_update_state13(a);
    f.push_back(at(a)->frame);
  }
  EXPECT_EQ(f, (std::vector<i32>{4, 3, 4}));
  // Without demo_running the ENTER does not run its UPDATE.
  demo_running = 0;
  calls().clear();
  player_fall_start(a);
  // The air checks belong to the update, so their absence shows that the entry stopped short of
  // it.
  EXPECT_EQ(count_of("player_air_checks"), 0u);
  EXPECT_EQ(count_of("player_restore_upright"), 0u);
}

TEST_F(Ground, TumbleLandingsAndItsVoice) {
  for (const u32 landing_update : {20u, 21u}) {
    SCOPED_TRACE(landing_update);
    answer("player_follow_ground", 0);
    player_tumble_start(a);
    u32 voice_at = 0;
    // Counting starts at 2 because the tumble's start has run the first update. The ground appears
    // just before the last one, so the landing falls in exactly that update.
    for (u32 u = 2; u <= landing_update; ++u) {
      if (u == landing_update) answer("player_follow_ground", 1);
      // Emptied before each update, so voice_at names the update that played voice 13.
      calls().clear();
      player_update_state16(a);
      if (!calls_of("voice_play").empty() && calls_of("voice_play")[0].args[0] == 13) voice_at = u;
    }
    EXPECT_EQ(voice_at, landing_update >= 20 ? 20u : 0u);
    // 42 without input stands at once; 45 holds its pose.
    EXPECT_EQ(at(a)->state, landing_update >= 21 ? 45 : 0);
  }
}

TEST_F(Ground, AirSteering) {
  struct row {
    std::vector<u32> bytes;
    i32 vx;
    u32 bounce;
    i32 want_vx, want_ax;
  };
  // Steering against the movement stops the player dead, but after a bounce it only brakes: with
  // the count at 1, vx stays 2 px and ax is -1 px. With no direction held a drag of 0x4000 works
  // against a vx of 2 px and leaves 1 px alone.
  for (const row& r : std::vector<row>{{{0}, px(2), 0, 0, 0},
                                       {{0}, px(2), 1, px(2), px(-1)},
                                       {{1}, px(-2), 0, 0, 0},
                                       {{1}, px(2), 0, px(2), px(1)},
                                       {{}, px(2), 0, px(2), -0x4000},
                                       {{}, px(-2), 0, px(-2), 0x4000},
                                       {{}, px(1), 0, px(1), 0}}) {
    player_world::pad_clear();
    for (u32 b : r.bytes) player_world::pad(b);
    player_bounce_count = r.bounce;
    at(a)->vx = r.vx;
    player_air_steer(a, px(1));
    EXPECT_EQ(at(a)->vx, r.want_vx);
    EXPECT_EQ(at(a)->ax, r.want_ax);
  }
}

TEST_F(Ground, RunningJumpRoadAndTimings) {
  answer("player_follow_ground", 0);
  at(a)->flags |= kActorFlipX;
  player_world::pad(1);
  player_world::pad(8);
  player_enter_state22(a);
  at(a)->vx = px(9);
  std::vector<std::pair<i32, i32>> road;  // (state, frame) after each frame
  // Byte 20 starts the jump and 5 is the button held on; after this frame 5 alone remains.
  player_world::pad_clear();
  player_world::pad(1);
  player_world::pad(8);
  player_world::pad(20);
  player_world::pad(5);
  player_update(a);
  road.push_back({at(a)->state, at(a)->frame});
  // Take-off: frame 0 shown in two frames and frame 1 in one, then the rise.
  for (u32 i = 0; i < 3; ++i) {
    player_world::pad_clear();
    player_world::pad(5);
    player_update(a);
    road.push_back({at(a)->state, at(a)->frame});
  }
  EXPECT_EQ(road, (std::vector<std::pair<i32, i32>>{{43, 0}, {43, 0}, {43, 1}, {14, 2}}));
  // The launch is -12.5 px and the rise's first update has already added 1.25 px of gravity.
  EXPECT_EQ(at(a)->vy, -0xC8000 + 0x14000);
  // Hold for 7 updates counting the ENTER's, then gravity.
  u32 held = 1;
  // The pad is left untouched in this loop, so byte 5 from the take-off frames stays held and the
  // end of the hold comes from the counter.
  while (at(a)->state == 14 && at(a)->vy == -0xC8000 + 0x14000 && held < 20) {
    player_update(a);
    ++held;
  }
  EXPECT_EQ(held, 8u) << "seven held updates, the eighth under gravity";
  for (u32 i = 0; i < 30 && at(a)->state == 14; ++i) player_update(a);
  ASSERT_EQ(at(a)->state, 15);
  // Frame 3 stays until the fall is faster than 2 px per update, which the two checks below
  // confirm.
  for (u32 i = 0; i < 30 && at(a)->frame == 3; ++i) player_update(a);
  EXPECT_EQ(at(a)->frame, 4);
  EXPECT_GT(at(a)->vy, px(2));
  answer("player_follow_ground", 1);
  calls().clear();
  player_world::pad_clear();
  player_update(a);
  ASSERT_EQ(at(a)->state, 44);
  EXPECT_EQ(at(a)->vx, 0) << "no direction held: the landing stops the player";
  EXPECT_EQ(count_of("effect_spawn_puff"), 2u);
  u32 updates = 1;
  while (at(a)->state == 44 && updates < 20) {
    player_update(a);
    ++updates;
  }
  EXPECT_EQ(at(a)->state, 0);
  EXPECT_EQ(updates, 12u) << "frame 5 for three updates, 6 and 7 four each, then state 0";
}

TEST_F(Ground, PoweredRunningJumpAndLandingPuffsOnlyAfterAnimation39) {
  player_jump_powerup = 1;
  player_world::pad_clear();
  player_world::pad(5);
  player_enter_state14(a);
  EXPECT_EQ(at(a)->local0, 9) << "10 hold frames, one used by the ENTER's UPDATE";
  // The launch speed kept for the hold is -14 px, the same as for the powered standing jump.
  EXPECT_EQ(at(a)->local1, -0xE0000);
  for (const i32 anim : {39, 40}) {
    // The landing looks at the animation the player arrives with, so it has to be set before the
    // entry.
    at(a)->anim = anim;
    calls().clear();
    player_enter_state42(a);
    EXPECT_EQ(count_of("effect_spawn_puff"), anim == 39 ? 2u : 0u);
    EXPECT_EQ(at(a)->state, 0) << "no input: standing in the same frame";
  }
}

}  // namespace
}  // namespace player_test
