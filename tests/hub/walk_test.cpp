// The walker on the hub map: facings and turning, walking a segment between nodes, entering a
// level, refusals, teleports and their fallbacks, and the signs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/actors/actor.h"
#include "game/flow/flow.h"
#include "game/flow/hub.h"
#include "game/flow/level_start.h"
#include "game/objects/progress.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "hub_world.h"

namespace {

using namespace hub_test;

// Reads the word as signed, so a stored 0xFFFFFFFE compares as -2.
i32 at(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }

// Steps the walker through hub_mode_step alone, without the controller's update or draw. The tests
// use these player words: 172 is the current facing, 176 the wanted one, and 156 holds the
// entrance id in its low half and a chosen node id in its high half.
class Walker : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    setup_hub();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      hub_mode_step(player_);
      // Pressed bytes are cleared after each step, so a press counts for the first of n steps
      // only; held buttons last through all of them.
      for (u32 b = 0; b < kButtonBytes; ++b) wr8(button_bytes + kButtonPressed + b, 0);
    }
  }
  // Writes the whole word, which also clears the node id in the high half.
  void stand_on(u32 entrance_id) { wr32(player_ + 156, entrance_id); }
  u32 entrance_for(i32 level, u32 flags, i32 x_px, u32 list = 2) {
    // Ids are 100 plus the x position, so the entrances placed at 10 to 50 get 110 to 150 and none
    // answers to id 99.
    const u32 e = entrance(100 + static_cast<u32>(x_px), level, flags, x_px, 0);
    actor_move_to_list(e, list);
    return e;
  }
};

// Facings count clockwise from 0 for up, with y growing downwards. The right-hand ones reuse the
// left-hand animations with a negative scale_x: (10, -10) is facing 1, animation 23 mirrored.
// Straight facings set a step of 4 and diagonals 2, and a zero step ends up as facing 7.
TEST_F(Walker, FacingsFromAStep) {
  struct face_case {
    i32 dx, dy;
    i32 facing, anim;
    bool mirrored;
    i32 step;
  };
  const face_case cases[] = {
      {0, -10, 0, 26, false, 4}, {0, 10, 4, 27, false, 4},   {10, 0, 2, 28, true, 4},
      {-10, 0, 6, 28, false, 4}, {10, -10, 1, 23, true, 2},  {-10, -10, 7, 23, false, 2},
      {10, 10, 3, 22, true, 2},  {-10, 10, 5, 22, false, 2}, {0, 0, 7, 23, false, 2}};
  // All cases use one player, so the unmirrored left step right after the mirrored right step also
  // shows that scale_x is set back.
  for (const face_case& k : cases) {
    hub_face_toward(player_, k.dx * kOne, k.dy * kOne);
    EXPECT_EQ(at(player_, 176), k.facing) << k.dx << ", " << k.dy;
    EXPECT_EQ(actor_at(player_)->anim, k.anim) << k.dx << ", " << k.dy;
    EXPECT_EQ(actor_at(player_)->scale_x, k.mirrored ? -kOne : kOne) << k.dx << ", " << k.dy;
    EXPECT_EQ(g_hub_walk_step, k.step) << k.dx << ", " << k.dy;
    EXPECT_EQ(at(player_, 160), 10);
  }
}

// Facings wrap modulo 8. From 0 to 6 the walker goes down through 7, two turns instead of six;
// from 0 to 4 both ways take four turns and it counts up.
TEST_F(Walker, TurningGoesTheShortWay) {
  struct turn_case {
    i32 facing, wanted;
    std::vector<i32> path;
    std::vector<i32> anims;
  };
  const turn_case cases[] = {{0, 6, {7, 6}, {23, 28}},
                             {1, 4, {2, 3, 4}, {28, 22, 27}},
                             {0, 4, {1, 2, 3, 4}, {23, 28, 22, 27}},
                             {5, 5, {}, {}}};
  for (const turn_case& k : cases) {
    wr32(player_ + 172, k.facing);
    wr32(player_ + 176, k.wanted);
    std::vector<i32> path, anims;
    // The limit of 8 turns ends the loop if the wanted facing is never reached. When the two are
    // equal at the start the loop does not run, hence the empty lists.
    for (int i = 0; i < 8 && at(player_, 172) != k.wanted; ++i) {
      hub_turn_sense(player_);
      hub_walk_direction(player_);
      path.push_back(at(player_, 172));
      anims.push_back(actor_at(player_)->anim);
    }
    EXPECT_EQ(path, k.path) << k.facing << " to " << k.wanted;
    EXPECT_EQ(anims, k.anims) << k.facing << " to " << k.wanted;
  }
}

// Two nodes 40 px apart link to each other, each with its own entrance. One step picks the
// direction, and ten steps of 4 px then cover the distance.
TEST_F(Walker, WalksASegmentToTheNextEntrance) {
  entrance(5, 20, 0, 100, 100);
  entrance(6, 21, 0, 100, 140);
  level_attr_group(21, 2);
  level_progress.set(21, kProgressDone);
  node(1, 5, {2}, 100, 100);
  node(2, 6, {1}, 100, 140);
  stand_on(5);
  hold(3);  // down
  // Cleared first, so the 1 read below must come from the step.
  sequence_hold = 0;
  step();
  EXPECT_EQ(at(player_, 152), 10);
  EXPECT_EQ(at(player_, 176), 4);
  EXPECT_EQ(sequence_hold.get(), 1u);  // the game walks the player
  // With the button released the walker still carries on to the next node by itself.
  hold(3, false);
  step();
  EXPECT_EQ(actor_at(player_)->y, 104 * kOne);
  // Nine more steps of 4 px take y from 104 to 140.
  step(9);
  EXPECT_EQ(actor_at(player_)->y, 140 * kOne);
  EXPECT_EQ(sequence_hold.get(), 0u);  // standing at the entrance
  // Only the low half is the entrance id, so the node half is masked off.
  EXPECT_EQ(at(player_, 156) & 0xFFFF, 6);
  EXPECT_EQ(actor_at(player_)->anim, 25);
  EXPECT_EQ(at(player_, 160), 8);
  EXPECT_EQ(calls().sounds, (std::vector<u32>{160}));
  // The strip holds the walker still.
  g_hub_menu_active = 1;
  hold(2);
  step();
  EXPECT_EQ(at(player_, 152), 0);
  EXPECT_EQ(actor_at(player_)->y, 140 * kOne);
}

// Presses confirm three times at one entrance: first closed, then open but lacking a progress
// flag, then with everything met. Each try needs its own press because step clears it.
TEST_F(Walker, ConfirmEntersAnOpenLevel) {
  const u32 e = entrance(5, 20, kEntranceClosable, 100, 100);
  wr32(e + kEntranceTarget, 7);
  stand_on(5);
  press(5);
  step();
  EXPECT_TRUE(calls().sounds.empty());  // closed: refused
  EXPECT_EQ(level_change_kind.get(), 0u);
  // A level that needs its flag bit 1 refuses while it lacks it.
  level_progress.set(20, kProgressDone);
  wr8(level_attr + kLevelAttrBytes * 20 + kAttrFlags2, 0x02);
  press(5);
  step();
  EXPECT_EQ(level_change_kind.get(), 0u);
  level_progress.set(20, kProgressDone | kProgressGathered);
  press(5);
  step();
  // One sound in the whole log means the two refusals were silent.
  EXPECT_EQ(calls().sounds, (std::vector<u32>{153}));
  EXPECT_EQ(exit_level.get(), 20);
  // The entrance's target word, 7, becomes the checkpoint to start from.
  EXPECT_EQ(checkpoint_number.get(), 7);
  EXPECT_EQ(play_substate.get(), 2u);
  EXPECT_EQ(level_change_kind.get(), 1u);
  EXPECT_EQ(level_id.get(), 20u);
  EXPECT_EQ(at(player_, 164), -2);
}

// An entrance that leads to the hub level itself teleports to the entrance named by its target
// word. Mode 1 plays the way out and mode 2 the way in, each for kTransitionFrames steps, and the
// player is moved at the change between them.
TEST_F(Walker, TeleportsOutAndIn) {
  const u32 here = entrance(5, kHubLevel, 0x1, 100, 100);
  wr32(here + kEntranceTarget, 9);
  entrance(9, 30, 0, 300, 50);
  stand_on(5);
  press(5);
  step();
  EXPECT_EQ(g_hub_mode, 1u);
  EXPECT_EQ(g_hub_transition_counter, 0);
  calls().draws.clear();
  // Five of the six steps leave mode 1 running; the sixth moves the player to x 300 and restarts
  // the counter.
  step(kTransitionFrames - 1);
  EXPECT_EQ(g_hub_mode, 1u);
  step();
  EXPECT_EQ(g_hub_mode, 2u);
  EXPECT_EQ(g_hub_transition_counter, 0);
  EXPECT_EQ(actor_at(player_)->x, 300 * kOne);
  EXPECT_EQ(at(player_, 156), 9);
  step(kTransitionFrames);
  EXPECT_EQ(g_hub_mode, 0u);
  // One sparkle for each of the twelve steps. The size is asserted first because the loop below
  // indexes the list.
  ASSERT_EQ(calls().draws.size(), 2 * kTransitionFrames);
  for (u32 i = 0; i < kTransitionFrames; ++i) {
    EXPECT_EQ(calls().draws[i].anim, 30);
    EXPECT_EQ(calls().draws[i].frame, static_cast<i32>(i));
  }
  EXPECT_EQ(actor_at(player_)->anim, 25);  // the sparkle borrows the player's record
}

// Asks for id 99, which no entrance has, so the player is placed by the next rule that matches:
// the current level, the main hub, a marked entrance, any entrance, and finally nowhere.
TEST_F(Walker, PlacingFallsBackThroughTheEntrances) {
  struct fallback_case {
    const char* name;
    std::function<u32()> build;  // the entrance expected, 0 none
  };
  const fallback_case cases[] = {
      {"current level", [this] { return entrance_for(49, 0, 10); }},
      {"main hub", [this] { return entrance_for(kHubLevel, 0, 20); }},
      {"marked", [this] { return entrance_for(30, kEntranceMarked, 30); }},
      {"any", [this] { return entrance_for(31, 0, 40); }},
      {"none", [] { return 0u; }},
  };
  level_id = 49;
  for (const fallback_case& k : cases) {
    SCOPED_TRACE(k.name);
    // Removing only marks the actors and freeing releases them, so both calls are needed before
    // the next case. The player goes too and must be spawned again.
    actor_remove_all();
    actor_free_removed();
    player_ = spawn(1, 7, 8, 4);
    const u32 expected = k.build();
    entrance_for(32, 0, 50, /*list*/ 3);  // a later list: found only when nothing else is
    // The last case also drops the entrance on list 3, which would otherwise be found. The new
    // player must then keep its spawn position of 7 px.
    if (expected == 0) {
      actor_remove_all();
      actor_free_removed();
      player_ = spawn(1, 7, 8, 4);
    }
    testing::internal::CaptureStderr();
    hub_place_at_entrance(player_, 99);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no entrance with id 99"), std::string::npos);
    if (expected == 0) {
      EXPECT_EQ(actor_at(player_)->x, 7 * kOne);
      EXPECT_NE(err.find("the player stays"), std::string::npos);
    } else {
      EXPECT_EQ(actor_at(player_)->x, actor_at(expected)->x);
    }
  }
}

TEST_F(Walker, SingleExitSkipsTheCurrentAndClosedEntrances) {
  entrance(5, 20, 0, 0, 0);
  entrance(6, 21, kEntranceClosable, 0, 0);
  node(2, 5, {}, 0, 0);
  node(3, 6, {}, 0, 0);
  node(4, 0, {}, 0, 0);
  const u32 n = node(1, 0, {2, 3, 4}, 0, 0);
  stand_on(5);
  // Node 2 leads to the entrance the player stands on and node 3 to a closed one, so node 4 is the
  // single way out. It is returned and also stored in the high half: 4 << 16 | 5.
  EXPECT_EQ(hub_single_exit(player_, n), 4u);
  EXPECT_EQ(rd32(player_ + 156), 4u << 16 | 5);
  level_progress.set(21, kProgressDone);
  // With level 21 done, nodes 3 and 4 are both open. The exit is no longer single, so the result
  // is 0 and the stored node is cleared.
  EXPECT_EQ(hub_single_exit(player_, n), 0u);
  EXPECT_EQ(rd32(player_ + 156), 5u);
}

TEST_F(Walker, Signs) {
  const u32 e = entrance(6, 21, kEntranceClosable | kEntranceShownClosed, 0, 0);
  (void)e;
  const u32 s = spawn(kTypeSign, 0, 0);
  wr32(s + 152, 1);
  wr32(s + 172, 0xFF);
  hub_sign_init(s);
  EXPECT_EQ(actor_at(s)->frame, -1);
  EXPECT_EQ(actor_at(s)->anim, 1);
  EXPECT_EQ(rd32(s + 172), 0x20u);
  // The entrance id sits from bit 8 of this word, above the request bit 2 and the shown bit 1.
  wr32(s + 156, 6u << 8);
  wr32(s + 160, 2);
  hub_sign_request(s);
  EXPECT_EQ(rd32(s + 156) & 2, 2u);
  // The update takes up the request: it looks up entrance 6, puts its level 21 in the high half of
  // word 152, clears bit 2 and sets bit 1.
  hub_sign_update(s);
  EXPECT_EQ(rd32(s + 152) >> 16, 21u);
  EXPECT_EQ(rd32(s + 156), 6u << 8 | 1);
  EXPECT_EQ(actor_at(s)->frame, 0);
  // Watching its level: it opens with static.
  wr32(s + 156, rd32(s + 156) | 0x1000000);
  wr32(s + 160, 0);
  // Level 21 is not done yet, so this update must start no static; the one after the progress
  // change does.
  hub_sign_update(s);
  EXPECT_TRUE(calls().static_draws.empty());
  level_progress.set(21, kProgressDone);
  hub_sign_update(s);
  EXPECT_EQ(calls().static_draws, (std::vector<u32>{s}));
  EXPECT_EQ(rd32(s + 156) & 1, 0u);
  // Drawing steps the frame by the accumulated step.
  wr32(s + 164, 0x8000);
  hub_sign_draw(s);
  EXPECT_EQ(actor_at(s)->frame, 0);
  hub_sign_draw(s);
  EXPECT_EQ(actor_at(s)->frame, 1);
  EXPECT_EQ(rd32(s + 168), 0u);
}

}  // namespace
