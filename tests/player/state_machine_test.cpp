// The player's frame: what runs while frozen, items, attachment, quips, exits, the double
// step and the bounds, over recorder states.
#include <gtest/gtest.h>

#include "game/collision/camera.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "player_fixture.h"
#include "runtime/recomp.h"

namespace player_test {
namespace {

using tov_test::player_world;
using tov_test::recorder_log;

// Checks the player's per-frame work against recorder states, whose enter and update routines only
// log their kind and state number, so the log shows what ran and in which order. Tests write guest
// words such as flags, requests and positions, run one or more steps, then read the words back
// together with the log and the list of faked calls. player_update runs the whole frame, including
// the part that goes on while frozen; player_state_step is called directly where the state step
// alone matters. Both lists keep growing until they are cleared, so a count means something only
// from the last clear on.
constexpr u32 kIdle = 50;  // a recorder state

class Frame : public PlayerTest {
 protected:
  // Health must be above 0 here, because a player at 0 leaves the level instead of running its
  // state. The lists are emptied last, after make_player has done its own work, so that tests
  // count from nothing.
  void SetUp() override {
    PlayerTest::SetUp();
    a = make_player(kIdle);
    player_health = 3;
    level_id = 9;
    recorder_log().clear();
    calls().clear();
  }
  u32 a = 0;
};

// A freeze and a hurt pause both keep the state from running, while the frame's bookkeeping goes
// on: the old position is stored, the snapshot refilled, the contact words zeroed and the hot
// spots moved. Skipping that work would leave old contacts standing when play resumes.
TEST_F(Frame, FrozenRunsNoStateButRefreshesTheFrameWords) {
  struct hold {
    const char* what;
    std::function<void()> set;
  };
  const std::vector<hold> holds = {
      {"frozen", [] { game_frozen = 1; }},
      {"hurt pause", [] { player_hurt_pause = 5; }},
  };
  for (const hold& h : holds) {
    SCOPED_TRACE(h.what);
    // Both words are zeroed before one is set, so each pass proves its own hold and not the one
    // left by the pass before.
    game_frozen = 0;
    player_hurt_pause = 0;
    h.set();
    recorder_log().clear();
    calls().clear();
    pw().state(kIdle, {kStatePairA | 0x30000000});
    actor* p = at(a);
    p->x = px(120);
    p->y = px(210);
    p->flags2 = kActor2InWater;
    p->support = 0x1234;
    p->support2 = -1;
    p->snapshot[0] = 7;
    player_pair_b_request = 1;
    // The loop variable is a copy, but of a handle that carries a guest address, so assigning 9
    // writes the guest word itself. Starting from 9 makes the later zero a result of the update.
    for (auto w : {player_sensor_solid, player_sensor_solid2, side_contact_actor, player_contact_word,
                   player_forced_attach, player_bump_value})
      w = 9;
    player_update(a);
    EXPECT_TRUE(recorder_log().empty());
    EXPECT_EQ(p->prev_x, px(120));
    EXPECT_EQ(p->prev_y, px(210));
    // The frame turns the in-water bit set above into the was-in-water bit, and the rest of the
    // mask must be clear.
    EXPECT_EQ(p->flags2 & 0x300, kActor2WasInWater);
    EXPECT_EQ(p->snapshot[0], 0);
    EXPECT_EQ(p->snapshot[kSnapshotAnim], p->anim);
    for (auto w : {player_sensor_solid, player_sensor_solid2, side_contact_actor, player_contact_word,
                   player_forced_attach, player_bump_value})
      EXPECT_EQ(w.get(), 0u) << std::hex << w.addr;
    EXPECT_EQ(player_camera_mode3, 1u);
    // Pair A follows the frame's two hot spots; pair B was asked for before the frame only.
    EXPECT_EQ(at(player_hotspot_a1)->x, px(120 + player_world::kHotX0));
    EXPECT_EQ(at(player_hotspot_a2)->y, px(210 + player_world::kHotY1));
    EXPECT_EQ(at(player_hotspot_a1)->collision_node, 0x1000u);
    EXPECT_EQ(count_of("camera_set_state_mode"), 1u);
    EXPECT_EQ(p->support, 0u) << "support2 was -1";
    EXPECT_EQ(p->support2, -1);
  }
}

TEST_F(Frame, HotSpotPairsLeaveCollisionWhenNotWanted) {
  pw().state(kIdle, {kStatePairA});
  player_pair_b_request = 0;
  player_update(a);
  ASSERT_NE(at(player_hotspot_a1)->collision_node, 0u);
  pw().state(kIdle, {0});
  calls().clear();
  // The state no longer asks for pair A, so both hot spots are registered again with node 0, which
  // takes them out of collision. Without this they would stay where the last wanted frame put
  // them.
  player_update(a);
  const auto r = calls_of("collision_reregister");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].args, (std::vector<u32>{player_hotspot_a1, 0}));
  EXPECT_EQ(r[1].args, (std::vector<u32>{player_hotspot_a2, 0}));
}

TEST_F(Frame, HealthZeroLeavesExceptOnTheSpecialLevel) {
  // Level attributes take 8 bytes a level, so those of level 5 start at offset 40.
  world().image().bytes(level_attr + 8 * 5, {0x02});
  // On level 5 no state runs, play_substate becomes 1 and level_id itself changes to 0x32, so
  // these words are set again in each pass. Level 68 runs its state at health 0 and changes
  // neither.
  for (const u32 level : {5u, 68u}) {
    SCOPED_TRACE(level);
    level_id = level;
    player_health = 0;
    play_substate = 0;
    recorder_log().clear();
    player_update(a);
    if (level == 68) {
      EXPECT_EQ(recorder_log().size(), 1u);
      EXPECT_EQ(play_substate, 0u);
    } else {
      EXPECT_TRUE(recorder_log().empty());
      EXPECT_EQ(play_substate, 1u);
      EXPECT_EQ(level_id, 0x32u);
    }
  }
}

TEST_F(Frame, HitFlagWithAnEmptyQueueStartsNothingAndLeavesTheResumeItem) {
  // The frame that takes the hit flag looks at the queue alone: finding it empty, it does not fall
  // back on resume item 4. The next frame has no flag, starts item 4 and leaves -1, the value for
  // none.
  player_hit_flag = 1;
  player_item_resume = 4;
  player_update(a);
  EXPECT_EQ(player_hit_flag, 0u);
  EXPECT_EQ(count_of("player_start_powerup"), 0u);
  EXPECT_EQ(player_item_resume, 4);
  // The next frame starts the resume item.
  player_update(a);
  ASSERT_EQ(count_of("player_start_powerup"), 1u);
  EXPECT_EQ(calls_of("player_start_powerup")[0].args[1], 4u);
  EXPECT_EQ(player_item_resume, -1);
  // A stored item comes first, and the queue shifts.
  player_powerup_history.set(0, 6);
  // With 6 and 7 queued, the hit starts 6 and moves 7 down to slot 0.
  player_powerup_history.set(1, 7);
  player_hit_flag = 1;
  player_update(a);
  EXPECT_EQ(calls_of("player_start_powerup").back().args[1], 6u);
  EXPECT_EQ(player_powerup_history.get(0), 7);
  EXPECT_EQ(player_powerup_history.get(2), -1);
}

TEST_F(Frame, ExitRequestIsCarriedOutInTheSameStep) {
  // The three words are the state's flags, its enter routine and its update routine.
  pw().state(2, {0, player_world::recorder_enter(2), player_world::recorder_update(2)});
  checkpoint_number = 0;
  exit_level = -1;
  exit_request_checkpoint = 5;
  exit_request_level = 12;
  exit_request_case = 2;
  player_update(a);
  EXPECT_EQ(checkpoint_number, 5);
  EXPECT_EQ(exit_level, 12);
  EXPECT_EQ(exit_case_taken, 2);
  EXPECT_EQ(exit_case, -1);
  EXPECT_EQ(exit_request_case, -1);
  // The single entry shows that state 2 was entered within the requesting frame and that no
  // update, of the old state or the new one, ran beside it.
  EXPECT_EQ(recorder_log(), (std::vector<std::pair<std::string, u32>>{{"enter", 2}}));
  // A request made while a checkpoint is set waits.
  exit_request_case = 3;
  player_update(a);
  EXPECT_EQ(exit_request_case, 3);
}

TEST_F(Frame, ExitCasesFollowTheSwitchTable) {
  pw().state(2, {0, player_world::recorder_enter(2), player_world::recorder_update(2)});
  world().image().bytes(level_attr + 8 * 9, {0x03});
  struct row {
    i32 c;
    bool warp_out;
    i32 exit_level;
    u32 substate;
  };
  // Cases 0-4 hold leave, to-hub, warp-out, warp-out, to-hub; 7 has no action.
  for (const row& r :
       std::vector<row>{{0, false, -1, 1}, {1, true, 0x33, 0}, {2, true, -1, 0}, {7, false, -1, 0}}) {
    SCOPED_TRACE(r.c);
    level_id = 9;
    play_substate = 0;
    exit_level = -1;
    // A nonzero checkpoint would make the request wait, and a warp-out row leaves the player in
    // state 2, so the checkpoint here and the state below are put back for each row.
    checkpoint_number = 0;
    exit_request_case = r.c;
    at(a)->state = kIdle;
    recorder_log().clear();
    player_state_step(a);
    // The request is used up whatever its case does: even 7, which has no action, is stored as
    // taken.
    EXPECT_EQ(exit_case_taken, r.c);
    EXPECT_EQ(exit_case, -1);
    EXPECT_EQ(exit_level, r.exit_level);
    EXPECT_EQ(play_substate, r.substate);
    EXPECT_EQ(recorder_log().front(),
              std::make_pair(std::string(r.warp_out ? "enter" : "update"), r.warp_out ? 2u : kIdle));
    EXPECT_EQ(at(a)->pending_state, -1);
  }
}

TEST_F(Frame, ForcedAttachmentAndAttachRequests) {
  player_forced_attach = 1;
  player_forced_attach_enabled = 1;
  // The forced-attachment words are the same for both steps, so the state's flag alone decides
  // between no change and state 86.
  pw().state(kIdle, {kStateNoForcedAttach});
  player_state_step(a);
  EXPECT_EQ(at(a)->pending_state, -1);
  pw().state(kIdle, {0});
  recorder_log().clear();
  player_state_step(a);
  EXPECT_EQ(recorder_log().front(), std::make_pair(std::string("enter"), 86u));
  // Cleared so that forced attachment cannot pull the rows below into state 86.
  player_forced_attach = 0;

  for (const auto& [s, expect] : std::vector<std::pair<i32, u32>>{{3, 84}, {5, 84}, {6, 83}, {kIdle, 83}}) {
    SCOPED_TRACE(s);
    at(a)->state = s;
    // A vy of 0 still attaches; -1, tried at the end, counts as rising and does not.
    at(a)->vy = 0;
    player_attached = 0;
    player_attach_request = 1;
    recorder_log().clear();
    player_update(a);
    EXPECT_EQ(recorder_log().front(), std::make_pair(std::string("enter"), expect));
    EXPECT_EQ(player_attached, 1u);
    EXPECT_EQ(player_attach_request, 0u);
  }
  // Rising: no attachment.
  at(a)->state = kIdle;
  at(a)->vy = -1;
  player_attached = 0;
  player_attach_request = 1;
  player_update(a);
  EXPECT_EQ(player_attached, 0u);
}

TEST_F(Frame, APendingStateWrittenByAnEnterIsDropped) {
  static u32 s_player;
  s_player = a;
  // State 60's recorder ENTER: the world registers it; set a pending state from inside.
  pw().state(61, {0, player_world::recorder_enter(61)});
  at(a)->pending_state = 61;
  // The step takes the pending state at once and puts the word back to -1. Left at 61, it would
  // ask for the same entry again on the next step.
  player_state_step(a);
  EXPECT_EQ(at(a)->state, 61);
  EXPECT_EQ(at(a)->pending_state, -1);
  EXPECT_EQ(at(a)->sprite_set, player_common_set.get());
}

TEST_F(Frame, PositionIsKeptInsideTheMap) {
  struct row {
    i32 x, y, want_x, want_y;
  };
  // Positions are 16.16 fixed point, so w - 1 is 1/65536 px inside the right edge. An x of -1 px
  // ends at that right edge, not at 0. Downwards y stops at h - 1, while -300 px is kept: the
  // player may be above the map.
  const i32 w = px(1024), h = px(512);
  for (const row& r : std::vector<row>{{px(-1), px(10), w - 1, px(10)},
                                       {w, px(10), w - 1, px(10)},
                                       {px(5), h, px(5), h - 1},
                                       {px(5), px(-300), px(5), px(-300)}}) {
    at(a)->x = r.x;
    at(a)->y = r.y;
    player_state_step(a);
    EXPECT_EQ(at(a)->x, r.want_x);
    EXPECT_EQ(at(a)->y, r.want_y);
  }
}

// A level word naming no record with a map leaves the position as it is: there is no map to
// keep it inside.
TEST_F(Frame, WithoutAMapThePositionIsLeftAlone) {
  const u32 level = level_record;
  // With a map, these positions would become w - 1 and h - 1, since 5000 px is far below the 512
  // px edge.
  for (const u32 nothing : {0u, 0x70000000u}) {
    level_record = nothing;
    at(a)->x = px(-1);
    at(a)->y = px(5000);
    player_state_step(a);
    EXPECT_EQ(at(a)->x, px(-1));
    EXPECT_EQ(at(a)->y, px(5000));
  }
  level_record = level;
}

TEST_F(Frame, ScrollLockLimitsKillThePlayer) {
  player_health = 3;
  struct row {
    bool lock_x, lock_y;
    i32 dx, dy;
    bool dies;
  };
  camera_position_x = px(200);
  camera_position_y = px(100);
  // With x locked, the player may be from 20 px left of the camera position to 340 px right of it;
  // one pixel more, at -21 or 341, takes health to 0. With y locked, 260 px down survives and 261
  // does not. Without a lock 500 px does no harm.
  for (const row& r : std::vector<row>{{true, false, -20, 0, false},
                                       {true, false, -21, 0, true},
                                       {true, false, 340, 0, false},
                                       {true, false, 341, 0, true},
                                       {false, true, 0, 260, false},
                                       {false, true, 0, 261, true},
                                       {false, true, 0, -21, true},
                                       {false, false, 500, 500, false}}) {
    SCOPED_TRACE(testing::Message() << r.dx << "," << r.dy);
    // A row that kills leaves health at 0, so it is restored for the next.
    player_health = 3;
    player_hurt_pause = 0;
    camera_scroll_lock_x = r.lock_x;
    camera_scroll_lock_y = r.lock_y;
    at(a)->x = px(200 + r.dx);
    at(a)->y = px(100 + r.dy);
    at(a)->timer = 0;
    player_state_step(a);
    EXPECT_EQ(player_health == 0, r.dies);
  }
}

TEST_F(Frame, WaterVoiceEvery128thFrame) {
  for (const i32 f : {0, 1, 127, 128, 256}) {
    at(a)->flags2 = kActor2InWater;
    frame_counter = f;
    calls().clear();
    player_state_step(a);
    // The low seven bits are zero at 0, 128 and 256, but not at 1 and 127.
    const bool want = (f & 127) == 0;
    EXPECT_EQ(count_of("voice_queue_group"), want ? 1u : 0u) << f;
    if (want) {
      EXPECT_EQ(calls_of("voice_queue_group")[0].args[0], 81u);
      EXPECT_EQ(calls_of("voice_play")[0].args[0], 81u);
    }
  }
}

TEST_F(Frame, PuffsInTheFirstAndFourthFrames) {
  player_puff_count = 2;
  // A countdown of 0 lets the first step puff at once. The second puff comes three steps later and
  // brings the count of 2 to 0, so steps 5 to 8 make none.
  player_puff_countdown = 0;
  at(a)->flags = kActorFlipX | 4;
  std::vector<u32> frames_with_puffs;
  for (u32 f = 1; f <= 8; ++f) {
    calls().clear();
    player_state_step(a);
    if (count_of("effect_spawn_puff")) frames_with_puffs.push_back(f);
  }
  EXPECT_EQ(frames_with_puffs, (std::vector<u32>{1, 4}));
  EXPECT_EQ(player_puff_count, 0u);
}

TEST_F(Frame, QuipsAtTheSecondFrameThenEvery102) {
  // The seven table words become 100 to 106, so a queued group of 100 or more can be told from the
  // water voice's 81.
  for (u32 i = 0; i < 7; ++i) world().image().u32_at(0x458960 + 4 * i, 100 + i);
  std::vector<u32> at_frames;
  for (u32 f = 1; f <= 210; ++f) {
    calls().clear();
    player_update(a);
    if (count_of("voice_queue_group")) {
      at_frames.push_back(f);
      EXPECT_GE(calls_of("voice_queue_group")[0].args[0], 100u);
    }
  }
  EXPECT_EQ(at_frames, (std::vector<u32>{2, 104, 206}));
}

TEST_F(Frame, DoubleStepClearsThePressedBytesForTheSecondStep) {
  player_trail_powerup = 1;
  pw().state(kIdle, {kStateDoubleStep});
  for (u32 b = 0; b < 33; ++b) player_world::pad(b);
  player_update(a);
  EXPECT_EQ(recorder_log().size(), 2u);
  for (u32 b = 0; b < 33; ++b) {
    // Bytes 15 to 21 and 23 report a fresh press. Left standing, one press would act twice in a
    // single frame; the other bytes stay at 1, so the second step still sees what is held.
    const bool cleared = (b >= 15 && b <= 21) || b == 23;
    EXPECT_EQ(guest_read<u8>(button_bytes + b), cleared ? 0 : 1) << b;
  }
  // Without the flag: one step.
  pw().state(kIdle, {0});
  recorder_log().clear();
  player_update(a);
  EXPECT_EQ(recorder_log().size(), 1u);
}

using FrameDeath = Frame;

TEST_F(FrameDeath, StatesOutsideTheTablesAreFatal) {
  // This style runs the test again from its start in a child process for each death check. The bad
  // state written inside a check therefore never reaches the next one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        at(a)->pending_state = 90;
        player_state_step(a);
      },
      "player state 90 is outside the state tables");
  EXPECT_DEATH(
      {
        at(a)->state = -5;
        player_state_step(a);
      },
      "player state -5 is outside the state tables");
  // The third word is the idle state's update routine. An address with no routine behind it must
  // stop with that address in the message, not be passed over.
  EXPECT_DEATH(
      {
        pw().state(kIdle, {0, 0, 0x00401234});
        player_state_step(a);
      },
      "unresolved guest transfer .* -> 0x00401234");
}

}  // namespace
}  // namespace player_test
