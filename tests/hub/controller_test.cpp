// The hub's set-up and its controller: the pending words it answers, the open strip's input,
// travel to a chosen level, the secret codes, the hints, and the checkpoint password it hands
// to the host's decks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frontend/game_links.h"
#include "frontend/save_menu.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/hub.h"
#include "game/flow/progress.h"
#include "game/objects/progress.h"
#include "game/platform/app_words.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "hub_world.h"
#include "runtime/input.h"
#include "support/process.h"

namespace {

using namespace hub_test;

// Reads a field as signed, so that values such as -1 and steps that point left or up compare
// directly.
i32 at(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }
u32 boxes_with(u32 text) {
  u32 n = 0;
  hub_find_actor([&](u32 a) {
    // Each comparison adds 0 or 1 to the count. Boxes already marked removed are left out, because
    // a removed actor can still be found in the list.
    n += actor_at(a)->type == static_cast<i32>(kTypeMessageBox) &&
         (actor_at(a)->flags & kActorRemoved) == 0 && rd32(a + 156) == text;
    // Returning false keeps the search going, so the walk counts matching boxes to the end instead
    // of stopping at the first.
    return false;
  });
  return n;
}

class Controller : public HubTest {};

TEST_F(Controller, SetUpMakesThePlayerTheWalkerAndSpawnsTheController) {
  player_ = spawn(1, 100, 100, 2);
  // Only the lowest hex digit of this word may survive set-up: 0xAB00FFF3 has to come out as 3,
  // with the filled bits above it cleared.
  wr32(player_ + 180, 0xAB00FFF3);
  hub_setup(player_);
  const actor* p = actor_at(player_);
  EXPECT_EQ(p->local0, 0);
  EXPECT_EQ(at(player_, 172), 4);
  EXPECT_EQ(at(player_, 176), 4);
  EXPECT_EQ(rd32(player_ + 180), 0x00000003u);
  EXPECT_EQ(p->anim, 25);
  EXPECT_EQ(at(player_, 160), 8);
  EXPECT_EQ(p->flags & kActorListMask, 4u);
  EXPECT_EQ(p->update, routine_address::hub_mode_step);
  EXPECT_EQ(player_actor.get(), player_);
  EXPECT_EQ(hub_active.get(), 1u);
  const u32 c = hub_find_type(0);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(actor_at(c)->flags & kActorListMask, 9u);
  EXPECT_EQ(actor_at(c)->update, routine_address::hub_controller_update);
  EXPECT_EQ(actor_at(c)->draw, routine_address::hub_controller_draw);
  EXPECT_EQ(at(c, kHubStripY), kStripHidden);
  EXPECT_EQ(at(c, kHubStripTarget), kStripHidden);
  EXPECT_EQ(at(c, kHubItemLevel), -1);
  for (u8 f : g_hub_icon_frames) EXPECT_LT(f, 32);
}

TEST_F(Controller, ArrivalCodesQueueTheirVoices) {
  struct arrival_case {
    u32 code;
    std::vector<u32> queued, played;
  };
  // Codes 1 to 5 each add a second voice behind voice 7, and that second voice is also the one
  // played. The other codes listed, 0 among them, queue voice 7 alone and play nothing.
  const arrival_case cases[] = {
      {1, {7, 8}, {8}}, {2, {7, 46}, {46}}, {3, {7, 30}, {30}}, {4, {7, 39}, {39}}, {5, {7, 57}, {57}},
      {6, {7}, {}},     {7, {7}, {}},       {0, {7}, {}},       {9, {7}, {}},       {15, {7}, {}}};
  for (const arrival_case& k : cases) {
    calls().voices_queued.clear();
    calls().voices_played.clear();
    const u32 p = spawn(1, 0, 0, 4);
    wr32(p + 180, k.code);
    hub_setup(p);
    EXPECT_EQ(calls().voices_queued, k.queued) << "code " << k.code;
    EXPECT_EQ(calls().voices_played, k.played) << "code " << k.code;
    actor_remove_all();
    actor_free_removed();
  }
}

// Level 31's item is awarded when level 31 is the level just left (the one the last level end
// recorded), not the level the hub puts the player at.
TEST_F(Controller, SetUpAwardsItemsAndShowsTheFirstHintOnce) {
  struct award_case {
    u32 left, came_from;
    bool has_53;
    std::vector<u32> pending;
  };
  // Bits 8 and up of a word hold the level: 0x01003500 is level 53 (0x35) and 0x01003100 is level
  // 49 (0x31). The last row already owns level 53, so it must not be awarded again. The order
  // matters too, with 53 queued ahead of 49.
  const award_case cases[] = {
      {31, 55, false, {0x01003500u, 0x01003100u}},
      {30, 31, false, {0x01003100u}},
      {31, 55, true, {0x01003100u}},
  };
  level_progress_values.set(50, 1);
  new_game_flag = 1;
  for (const award_case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.left << " left, " << k.came_from << " came from");
    pending_collectible_clear();
    level_progress_values.set(53, k.has_53 ? 1 : 0);
    g_last_ordinary_level = k.left;
    g_level_came_from = k.came_from;
    setup_hub();
    std::vector<u32> pending;
    for (u32 i = 0; i < pending_collectibles.size(); ++i) {
      // A slot counts as free by its low byte alone, so whatever the upper bytes hold is ignored.
      if ((pending_collectibles.get(i) & 0xFF) != kPendingFree)
        pending.push_back(pending_collectibles.get(i));
    }
    EXPECT_EQ(pending, k.pending);
    // k is a reference into the table, so its address equals cases for the first row only.
    // Iterating by value would make this comparison false for that row as well.
    EXPECT_EQ(boxes_with(hub_text_34), &k == cases ? 1u : 0u);  // the first hint shows once
    EXPECT_EQ(g_hub_hint_34_shown, 1u);
    actor_remove_all();
    actor_free_removed();
  }
}

// Pending words W and what the first controller frame makes of them.
TEST_F(Controller, PendingWordsDriveTheStates) {
  struct pending_case {
    const char* name;
    u32 word;  // kPendingFree: nothing pending
    // Receives the controller's address, so a row can change its fields as well as the globals.
    std::function<void(HubTest&, u32)> before;
    i32 state;
    u32 menu;
    i32 target;
    std::vector<u32> sounds;
  };
  const auto none = [](HubTest&, u32) {};
  // An item word opens the strip in state 7, with sound 72 only if the strip has to move. A new
  // entrance word goes to state 6 and leaves the strip hidden. With no word, Tab or button slot 6
  // opens the strip in state 1. Words with a bad level or kind leave the controller idle in state
  // 0.
  const pending_case cases[] = {
      {"item", pending_word(1, 20, 2), none, 7, 1, kStripShown, {72}},
      {"item, strip shown",
       pending_word(0, 20, 0),
       [](HubTest&, u32 c) { wr32(c + kHubStripY, kStripShown); },
       7,
       1,
       kStripShown,
       {}},
      {"new entrance", pending_word(3, 20, 0), none, 6, 0, kStripHidden, {72}},
      {"new entrance, no password",
       pending_word(3, 20, 0),
       [](HubTest&, u32) { hub_no_password = 1; },
       0,
       0,
       kStripHidden,
       {}},
      {"nothing, Tab", kPendingFree, [](HubTest&, u32) { menu_key = 9; }, 1, 1, kStripShown, {72}},
      {"nothing, slot 6",
       kPendingFree,
       [](HubTest&, u32) { wr8(button_bytes + kButtonPressed + 6, 1); },
       1,
       1,
       kStripShown,
       {72}},
      {"nothing", kPendingFree, none, 0, 0, kStripHidden, {}},
      {"level 300", 0x12C00, none, 0, 0, kStripHidden, {}},
      {"kind 9", pending_word(9, 20, 0), none, 0, 0, kStripHidden, {}},
  };
  for (const pending_case& k : cases) {
    SCOPED_TRACE(k.name);
    setup_hub();
    hub_no_password = 0;
    g_hub_menu_active = 0;
    pending_collectible_clear();
    if (k.word != kPendingFree) pending_collectible_add(k.word);
    // Runs after the resets above, so that a row's own setting, such as hub_no_password = 1, isn't
    // overwritten before the update.
    k.before(*this, controller_);
    testing::internal::CaptureStderr();
    hub_controller_update(controller_);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(at(controller_, kHubState), k.state);
    EXPECT_EQ(g_hub_menu_active, k.menu);
    EXPECT_EQ(at(controller_, kHubStripTarget), k.target);
    // The whole list is compared and this loop doesn't clear it, so setup_hub has to leave the
    // record empty for each row.
    EXPECT_EQ(calls().sounds, k.sounds);
    EXPECT_EQ(pending_collectible_drop(), kPendingFree);  // each word is taken
    // The key and the button are released by hand, otherwise the following rows would open the
    // strip and "nothing" would no longer end in state 0.
    menu_key = 0;
    wr8(button_bytes + kButtonPressed + 6, 0);
    actor_remove_all();
    actor_free_removed();
    // The item rows give level 20 an item, so its value and bits go back to 0 before the next row.
    level_progress_values.set(20, 0);
    level_progress.set(20, 0);
  }
}

TEST_F(Controller, AnItemFliesIntoTheStrip) {
  setup_hub();
  list({5});
  const u32 origin = spawn(kTypeItemOrigin, 40, 200);
  (void)origin;
  pending_collectible_add(pending_word(2, 20, 3));
  hub_controller_update(controller_);
  // The stored value is the word's last part plus one: 3 becomes 4. That keeps an item whose part
  // is 0 apart from no item, which is 0.
  EXPECT_EQ(level_progress_values.get(20), 4);
  EXPECT_EQ(level_progress.get(20), kKindBits[2]);
  EXPECT_EQ(at(controller_, kHubCount), 2);
  // Place 0 on the strip is the hint icon, level 5 is at 1 and level 20 at 2. The cursor jumps to
  // the new item, which puts its landing place at the centre, x = 160.
  EXPECT_EQ(at(controller_, kHubCursor), 2);
  EXPECT_EQ(at(controller_, kHubItemLevel), 20);
  EXPECT_EQ(at(controller_, kHubItemTargetX), 160 * kOne);
  // The flight lasts 20 frames. Across, 160 - 40 = 120 px gives exactly 6 px a frame, the added 19
  // being lost in the division. Upwards, 0x360013 is 54 px plus the same 19, so 54 - 200 = -146 px
  // gives about 7.3 px a frame.
  EXPECT_EQ(at(controller_, kHubItemStepX), (160 * kOne + 19 - 40 * kOne) / 20);
  EXPECT_EQ(at(controller_, kHubItemStepY), (0x360013 - 200 * kOne) / 20);
  EXPECT_EQ(at(controller_, kHubItemCountdown), 20);
  EXPECT_EQ(at(controller_, kHubItemScale), 0x4000);

  // Starts at 1 because the direct update above, which took the word, was already a frame. The 22
  // frames of sliding bring it to 23.
  int frames = 1;
  while (at(controller_, kHubState) == 7 && frames < 100) frame(), ++frames;
  EXPECT_EQ(frames, 23);  // 88 px at 4 px a frame
  EXPECT_EQ(at(controller_, kHubStripY), kStripShown);
  EXPECT_EQ(calls().sounds, (std::vector<u32>{72, 100}));
  // The countdown of 20 is used up here, yet the state is still 8: landing takes one more frame,
  // the one run after these checks.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(at(controller_, kHubState), 8);
  // 0x4000 + 20 * 0x99A is 65544, so the item grows from a quarter to just over full size (65536).
  EXPECT_EQ(at(controller_, kHubItemScale), 0x4000 + 20 * 0x99A);
  EXPECT_EQ(at(controller_, kHubItemX), 40 * kOne + 20 * at(controller_, kHubItemStepX));
  frame();
  EXPECT_EQ(at(controller_, kHubState), 0);
  EXPECT_EQ(at(controller_, kHubItemLevel), -1);
  EXPECT_EQ(at(controller_, kHubStripTarget), kStripHidden);
}

class OpenStrip : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    setup_hub();
    // Position and target are both set to shown, so the strip has nothing left to slide and state
    // 2 takes input on the very next frame.
    wr32(controller_ + kHubStripY, kStripShown);
    wr32(controller_ + kHubStripTarget, kStripShown);
    wr32(controller_ + kHubState, 2);
    g_hub_menu_active = 1;
  }
  // Presses slot 5 for one frame and keeps what that frame wrote to stderr, so a test can look for
  // the message of a refused choice.
  void confirm() {
    press(5);
    testing::internal::CaptureStderr();
    frame();
    stderr_ = testing::internal::GetCapturedStderr();
  }
  std::string stderr_;
};

TEST_F(OpenStrip, CursorStaysInsideTheListAndTheHintIconShowsItsText) {
  press(0);
  frame();
  EXPECT_EQ(at(controller_, kHubCursor), 0);
  press(1);
  frame();
  EXPECT_EQ(at(controller_, kHubCursor), 0);  // nothing listed: right stays on the hint icon
  confirm();
  EXPECT_EQ(boxes_with(hub_text_33), 1u);
  list({20, 30});
  // Three presses to the right with two levels listed give 1, 2 and 2: the cursor runs from 0, the
  // hint icon, to the number of listed levels.
  for (int i = 0; i < 3; ++i) press(1), frame();
  EXPECT_EQ(at(controller_, kHubCursor), 2);
  EXPECT_EQ(at(controller_, kHubState), 2);
}

TEST_F(OpenStrip, ChoosingALevel) {
  list({20, 30});
  wr32(controller_ + kHubCursor, 1);
  level_id = 20;  // the level being played: nothing
  confirm();
  EXPECT_EQ(at(controller_, kHubState), 2);
  level_id = kHubLevel;
  confirm();  // no entrance: stays open
  EXPECT_EQ(at(controller_, kHubState), 2);
  // A refused choice is reported on stderr, makes no sound and leaves the strip open with its item
  // still listed.
  EXPECT_NE(stderr_.find("no entrance for level 20"), std::string::npos);
  EXPECT_TRUE(calls().sounds.empty());

  const u32 e = entrance(4, 20, 0, 250, 120);
  restart_points.set(20, 3);
  // With slots 8 and 9 held, confirming also puts the level's restart point back from 3 to 0.
  hold(8), hold(9);
  confirm();
  EXPECT_EQ(restart_points.get(20), 0);
  EXPECT_EQ(calls().sounds, (std::vector<u32>{99, 72}));
  EXPECT_EQ(at(controller_, kHubState), 4);
  EXPECT_EQ(at(controller_, kHubChosenLevel), 20);
  EXPECT_EQ(at(controller_, kHubChosenEntrance), static_cast<i32>(e));
  EXPECT_EQ(at(controller_, kHubStripTarget), kStripHidden);

  // Closing, then 30 frames of beam, then the level is open and its item gone.
  calls().draws.clear();
  int frames = 0;
  while (at(controller_, kHubState) != 0 && frames < 200) frame(), ++frames;
  // The strip needs 88 / 4 = 22 frames to slide away, and the beam starts only after that. The
  // chosen level and entrance therefore have to stay stored in the controller for the whole wait.
  EXPECT_EQ(frames, 22 + 30);
  int beams = 0;
  for (const draw_call& d : calls().draws) beams += d.how == "warped";
  EXPECT_EQ(beams, 30);
  EXPECT_EQ(level_progress.get(20) & kLevelOpen, kLevelOpen);
  // Opening the level uses up its item: the value drops to 0, the count goes from 2 to 1 and the
  // cursor returns to the hint icon.
  EXPECT_EQ(level_progress_values.get(20), 0);
  EXPECT_EQ(at(controller_, kHubCount), 1);
  EXPECT_EQ(at(controller_, kHubCursor), 0);
  EXPECT_EQ(at(controller_, kHubChosenEntrance), 0);
  EXPECT_EQ(g_hub_menu_active, 0u);
}

TEST_F(OpenStrip, SlotLevelsStayListedAndRetargetTheirEntranceAndSign) {
  level_id = 49;
  list({50});
  wr32(controller_ + kHubCursor, 1);
  // The entrance leads to level 51 while the strip offers 50. The choice must still find it and
  // then change its level to 50.
  const u32 e = entrance(4, 51, 0, 250, 120);
  const u32 sign = spawn(kTypeSign, 250, 90);
  // The upper half holds the level and the lower half an unrelated 7, which has to survive when
  // the level changes.
  wr32(sign + 152, 51u << 16 | 7);
  wr32(sign + 176, 0xF0F);
  confirm();
  ASSERT_EQ(at(controller_, kHubState), 4);
  while (at(controller_, kHubState) != 0) frame();
  EXPECT_EQ(level_progress_values.get(50), 1);
  EXPECT_EQ(level_progress.get(50) & kLevelOpen, kLevelOpen);
  EXPECT_EQ(at(e, kEntranceLevel), 50);
  EXPECT_EQ(rd32(sign + 152), 50u << 16 | 7);
  // Level 50 gives the number 2, which replaces the low F. The same 2 sets the frames: the first
  // is 10 + 2 = 12, the count is 3 + 2 = 5 and the last is 12 - 1 + 5 = 16, stored in the upper
  // half of the word at 160.
  EXPECT_EQ(rd32(sign + 176), 0xF02u);
  // first frame 10 + 2, frame count 3 + 2
  EXPECT_EQ(rd32(sign + 160), (12u - 1 + 5) << 16 | 12);
  EXPECT_EQ(actor_at(sign)->frame, 12);
  EXPECT_EQ(rd32(sign + 164), 12u << 16);
}

TEST_F(OpenStrip, TitleCodes) {
  const u32 a = entrance(1, 20, 0, 0, 0), b = entrance(2, 30, 0, 0, 0);
  // Levels -1 and 200 can't be opened, so the code that opens the level of every entrance has to
  // pass over these two.
  entrance(3, -1, 0, 0, 0);
  entrance(4, 200, 0, 0, 0);
  // 0 is itself a code, so "nothing typed" needs a value of its own, kNoTypedWord. The word is set
  // back to that once handled, or the code would run again on the next frame.
  typed_word = 0;
  frame();
  EXPECT_EQ(level_progress.get(20) & kLevelOpen, kLevelOpen);
  EXPECT_EQ(level_progress.get(30) & kLevelOpen, kLevelOpen);
  EXPECT_EQ(at(controller_, kHubState), 3);
  EXPECT_EQ(calls().sounds, (std::vector<u32>{72}));
  EXPECT_EQ(hub_no_password.get(), 1u);
  EXPECT_EQ(typed_word.get(), kNoTypedWord);
  (void)a, (void)b;

  // The first code left the strip in state 3, so the state goes back to 2 before the second is
  // typed. hub_no_password is cleared as well, to show that this code sets it by itself.
  wr32(controller_ + kHubState, 2);
  hub_no_password = 0;
  // Starts at 1 so that the 0 expected below can only come from the code.
  play_substate = 1;
  typed_word = 1;
  frame();
  EXPECT_EQ(level_change_kind.get(), 1u);
  EXPECT_EQ(hub_no_password.get(), 1u);
  EXPECT_EQ(typed_word.get(), kNoTypedWord);
  EXPECT_EQ(play_substate.get(), 0u);
  EXPECT_EQ(at(controller_, kHubState), 2);
}

TEST_F(Controller, HintsShowOnceWhileTheGameIsFresh) {
  setup_hub();
  list({20});
  frame();
  EXPECT_EQ(g_hub_hint_32_shown, 0u);  // not a fresh game
  new_game_flag = 1;
  frame();
  EXPECT_EQ(boxes_with(hub_text_32), 1u);
  // Takes the box away so that the next frame could show the hint again. It doesn't, because the
  // hint has been recorded as shown.
  hub_find_actor([](u32 a) {
    if (actor_at(a)->type == static_cast<i32>(kTypeMessageBox)) actor_remove(a);
    return false;
  });
  frame();
  EXPECT_EQ(boxes_with(hub_text_32), 0u);
  // Opening the strip shows hint 33 once it is down.
  menu_key = 9;
  while (at(controller_, kHubState) != 2) frame();
  EXPECT_EQ(boxes_with(hub_text_33), 1u);
  EXPECT_EQ(g_hub_hint_33_shown, 1u);
}

TEST_F(Controller, OnTheMainHubItem21OpensLevel52) {
  setup_hub();
  // A frame without item 21 comes first, to prove that the item opens level 52 and not the update
  // alone.
  frame();
  EXPECT_EQ(level_progress.get(52) & kLevelOpen, 0);
  level_progress_values.set(21, 1);
  frame();
  EXPECT_EQ(level_progress.get(52) & kLevelOpen, kLevelOpen);
}

// The marker of a new entrance: 30 full-size frames, each storing the password in the decks.
TEST_F(Controller, TheNewEntranceMarkerStoresThePasswordInTheDecks) {
  tov_test::temp_dir dir;
  g_game_links.password_xor_table = password_xor_table.addr;
  g_game_links.password_buffer = password_buffer.addr;
  // Static because the clock callbacks below capture nothing and so can't name an ordinary local.
  // The start value is assigned separately, since a static initializer would run only once if the
  // test were repeated in one process.
  static u32 clock_ms;
  clock_ms = 1000;
  testing::internal::CaptureStderr();
  // Enter on the first (empty) deck, pressed every round: keys during the fade are ignored.
  ASSERT_EQ(tov_save_init(dir.file("settings.reg").c_str(),
                          [] {
                            if (!tov_save_menu_open()) return;
                            tov_save_key(1, 13, 0);
                            tov_save_key(0, 13, 0);
                          }),
            0);
  // The wait callback moves the clock forward instead of sleeping, so the menu's timed parts pass
  // without real delay.
  tov_save_set_clock([] { return clock_ms; }, [](u32 ms) { clock_ms += ms; });
  ASSERT_EQ(tov_save_choose(), 1);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(tov_save_active_deck(), 0);

  setup_hub();
  const u32 marked = entrance(3, 20, kEntranceMarked, 260, 180);
  (void)marked;
  // Without this the passwords would only be recorded by the test and never reach the deck, and
  // the file checked below would lack them.
  calls().forward_checkpoints = true;
  pending_collectible_add(pending_word(3, 20, 0));
  testing::internal::CaptureStderr();
  int frames = 0;
  std::vector<i32> scales;
  do {
    frame();
    ++frames;
    scales.push_back(at(controller_, kHubMarkerScale));
  } while (at(controller_, kHubState) == 6 && frames < 100);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls().checkpoints.size(), 30u);
  for (const std::string& p : calls().checkpoints) EXPECT_EQ(p, calls().checkpoints[0]);
  EXPECT_EQ(calls().checkpoints[0].size(), 8u);
  EXPECT_EQ(calls().texts.size(), 30u);
  EXPECT_EQ(calls().fills.size(), 30u);
  // All 30 frames hand over the same password, yet only one save may be reported: repeating an
  // unchanged password must not write again.
  size_t saved = 0;
  for (size_t p = err.find("[saves] checkpoint saved"); p != std::string::npos;
       p = err.find("[saves] checkpoint saved", p + 1))
    ++saved;
  EXPECT_EQ(saved, 1u);
  const std::string file = tov_test::read_file(dir.file("passwords.sav"));
  EXPECT_NE(file.find(calls().checkpoints[0]), std::string::npos);
  // One frame takes the word, 50 run the marker's countdown and one ends it. The countdown is 30
  // frames at full size and 20 of shrinking flight.
  EXPECT_EQ(frames, 1 + 50 + 1);
  // The closing frame also takes a step, which makes 21 steps for a flight of 20. The scale ends
  // at 65536 - 21 * 2868 = 5308, still above 0.
  EXPECT_EQ(at(controller_, kHubMarkerScale), kOne - 21 * 0xB34);
  // 0x9FFFED is 160 px less 19, so the step is 100 px / 20 = 5 px. After 21 steps the marker is at
  // 265, one step past the entrance at 260.
  EXPECT_EQ(at(controller_, kHubMarkerX), 160 * kOne + 21 * ((260 * kOne - 0x9FFFED) / 20));
  EXPECT_EQ(boxes_with(hub_text_35), 1u);
  tov_save_shutdown();
}

TEST_F(Controller, AMarkerWithoutAMarkedEntranceDrifts) {
  setup_hub();
  pending_collectible_add(pending_word(3, 20, 0));
  hub_controller_update(controller_);
  // With no marked entrance to aim at, the marker gets a fixed step of 2 px straight down. The
  // position is still the starting point, as this first frame only sets the marker up.
  EXPECT_EQ(at(controller_, kHubMarkerStepX), 0);
  EXPECT_EQ(at(controller_, kHubMarkerStepY), 2 * kOne);
  EXPECT_EQ(at(controller_, kHubMarkerCountdown), 50);
  EXPECT_EQ(at(controller_, kHubMarkerX), 160 * kOne);
  EXPECT_EQ(at(controller_, kHubMarkerY), 80 * kOne);
}

TEST_F(Controller, DirectionToPoint) {
  struct direction_case {
    i32 dx, dy;
    u32 index;
  };
  // The index is a group plus 1 if the target is to the right plus 2 if it is below. The groups
  // are 0 for equal distances, 4 for 10 across by 6, 8 for steep and 12 for flat. So (10, 6) gives
  // 4 + 1 + 2 = 7. A distance of 0 counts as left or up, as (0, 10) giving 8 + 2 = 10 shows.
  const direction_case cases[] = {{0, 0, 0},    {-10, -10, 0}, {10, -10, 1}, {-10, 10, 2},  {10, 10, 3},
                                  {-10, -6, 4}, {10, -6, 5},   {-10, 6, 6},  {10, 6, 7},    {-4, -10, 8},
                                  {4, -10, 9},  {-4, 10, 10},  {4, 10, 11},  {-10, -4, 12}, {10, -4, 13},
                                  {-10, 4, 14}, {10, 4, 15},   {0, 10, 10},  {0, -10, 8},   {10, 0, 13}};
  for (const direction_case& k : cases) {
    // Starting away from the origin, with a negative y, shows that only the difference between the
    // points matters.
    const i32 x1 = 50 * kOne, y1 = -20 * kOne;
    EXPECT_EQ(hub_direction_to_point(x1, y1, x1 + k.dx * kOne, y1 + k.dy * kOne), angle_of(k.index))
        << k.dx << ", " << k.dy;
  }
}

TEST_F(Controller, ListQueries) {
  setup_hub();
  EXPECT_EQ(hub_nth_listed(0, 1), -1);  // nothing listed: gives up after one turn
  list({0, 7, 143});
  EXPECT_EQ(hub_count_listed(), 3u);
  EXPECT_EQ(hub_nth_listed(0, 1), 7);
  EXPECT_EQ(hub_nth_listed(0, 2), 143);
  EXPECT_EQ(hub_nth_listed(0, 3), 0);  // level 0 comes last: the walk starts after its start
  EXPECT_EQ(hub_nth_listed(143, 1), 0);
  // Three levels are listed, so a fourth step finds nothing: the walk makes one turn and doesn't
  // count a level twice.
  EXPECT_EQ(hub_nth_listed(0, 4), -1);
  // Rows follow the walk from level 0: 7 is row 1 and 143 is row 2. Row 0 means the level isn't
  // listed.
  EXPECT_EQ(hub_item_row(controller_, 143), 2u);
  EXPECT_EQ(hub_item_row(controller_, 8), 0u);
  wr32(controller_ + kHubCursor, 2);
  // Icons stand 40 px apart with the cursor's at 160. With the cursor on 2, row 2 is at 160 and
  // row 1 at 160 - 40 = 120.
  EXPECT_EQ(hub_item_x(controller_, 143), 160 * kOne);
  EXPECT_EQ(hub_item_x(controller_, 7), 120 * kOne);
  EXPECT_EQ(hub_item_x(controller_, 8), 0);
  // The strip stops exactly on its target.
  wr32(controller_ + kHubStripY, 22 * kOne);
  wr32(controller_ + kHubStripTarget, kStripShown);
  EXPECT_EQ(hub_strip_slide(controller_), 1u);
  EXPECT_EQ(at(controller_, kHubStripY), kStripShown);
}

TEST_F(Controller, EntranceLooks) {
  struct look_case {
    i32 level;
    u32 flags;
    bool open;
    i32 frame;
    u32 flags_after;
    i32 state;  // hub_entrance_state, 9 untouched
  };
  // Frame 0 is the open look and -1 the closed one. An entrance without the closable flag keeps
  // frame 0 even while its level is closed. Levels -1 and 200 always look closed, and their flags
  // stay as they were.
  const look_case cases[] = {
      {20, 0, false, 0, 0, 9},
      {20, kEntranceClosable, false, -1, kEntranceClosable | kEntranceShownClosed, 9},
      {20, kEntranceClosable | kEntranceShownClosed, true, 0, kEntranceClosable, 9},
      {20, kEntranceAlwaysClosedLook, true, -1, kEntranceAlwaysClosedLook, 9},
      {20, kEntranceAlwaysClosedLook, false, -1, kEntranceAlwaysClosedLook | kEntranceShownClosed, 9},
      {20, kEntranceMirrorState, true, 0, kEntranceMirrorState, 0},
      {20, kEntranceMirrorState | kEntranceClosable, false, -1,
       kEntranceMirrorState | kEntranceClosable | kEntranceShownClosed, -1},
      {-1, 0, false, -1, 0, 9},
      {200, kEntranceMirrorState, false, -1, kEntranceMirrorState, -1},
  };
  for (const look_case& k : cases) {
    // 9 is neither of the states a refresh writes (0 open, -1 closed), so finding it afterwards
    // proves that an entrance without the mirror flag left the shared state alone.
    g_hub_entrance_state = 9;
    level_progress.set(20, k.open ? kLevelOpen : 0);
    const u32 e = entrance(1, k.level, k.flags, 0, 0);
    hub_entrance_refresh(e);
    EXPECT_EQ(actor_at(e)->frame, k.frame) << k.level << " " << std::hex << k.flags;
    EXPECT_EQ(rd32(e + kEntranceFlags), k.flags_after) << k.level << " " << std::hex << k.flags;
    EXPECT_EQ(g_hub_entrance_state, k.state) << k.level << " " << std::hex << k.flags;
  }
}

TEST_F(Controller, AnEntranceOpensWithStaticOnce) {
  const u32 e = entrance(1, 20, kEntranceClosable | kEntranceMirrorState, 0, 0);
  // The refresh records the closed look in the flags. The later check depends on that mark to
  // notice that the level has opened since.
  hub_entrance_refresh(e);
  hub_entrance_check(e);
  EXPECT_TRUE(calls().sounds.empty());
  level_progress.set(20, kLevelOpen);
  hub_entrance_check(e);
  // The first check after opening clears the closed mark, so this second one must add neither a
  // sound nor another static draw.
  hub_entrance_check(e);
  EXPECT_EQ(calls().sounds, (std::vector<u32>{101}));
  EXPECT_EQ(calls().static_draws, (std::vector<u32>{e}));
  EXPECT_EQ(actor_at(e)->frame, 0);
  // Opening in view leaves 1 in the shared state, unlike a refresh of an entrance that was already
  // open, which leaves 0.
  EXPECT_EQ(g_hub_entrance_state, 1);
}

}  // namespace
