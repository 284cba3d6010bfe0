// The in-game pause screen: music, leaving on the pause button, the trail after 5,400 frames,
// and the pause commands through the game's case table; the menus' button map.
#include "game/flow/screens.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "flow_world.h"
#include "game/actors/random.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/platform/pad.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/player/player.h"
#include "graphics/game_words.h"

namespace {

using flow_world::FlowTest;
using strings = std::vector<std::string>;

class PauseScreen : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    music_enabled = 1;
    wr32(music_track_table, 4);
    wr32(music_track_table + 4, 100);
    wr32(music_track_table + 8, 0);
    music_requested_track = 4;
    pause_screen_active = 1;
    game_frozen = 1;
    wr32(player_ + offsetof(actor, sprite_set), 0x4AF000);  // a loaded set
    wr32(player_ + offsetof(actor, x), 0x123456);
    pause_trail_speed = 0x20000;
    pause_trail_interval = 2;
    pause_trail_scale = 0x8000;
    for (u32 i = 0; i < kPauseTrailImages; ++i) wr32(pause_trail_values + 4 * i, 100 + i);
    random_state_first = 0x1234567;
    random_state_second = 0x7654321;
  }
  void press_pause() { wr8(button_bytes + kButtonPressed + kPauseButton, 1); }
};

TEST_F(PauseScreen, MusicStopsAtOnceAndThePauseButtonLeaves) {
  pause_screen_step(player_);
  EXPECT_EQ(stream_request.get(), -1);
  EXPECT_EQ(g_pause_screen_idle, 0u);
  EXPECT_EQ(flow_fakes::only({"text_print"}), strings{"text_print 160,110"});
  press_pause();
  pause_screen_step(player_);
  EXPECT_EQ(rd8(button_bytes + kButtonPressed + kPauseButton), 0);
  EXPECT_EQ(pause_screen_active.get(), 0u);
  EXPECT_EQ(game_frozen.get(), 0u);
  EXPECT_EQ(g_pause_screen_idle, 1u);
  EXPECT_EQ(stream_request.get(), 4);  // playing again
}

TEST_F(PauseScreen, TheTrailFliesAfter5400FramesAndThePlayerIsLeftAsItWas) {
  random_state_first = -1;  // from the bottom edge, upward: the point stays on the screen
  std::array<u8, kActorBytes> before{};
  guest_copy_out(before.data(), player_, kActorBytes);
  for (u32 i = 0; i < kPauseTrailDelay; ++i) pause_screen_step(player_);  // the first call starts it
  EXPECT_TRUE(flow_fakes::only({"sprite_draw_actor"}).empty());
  std::vector<size_t> drawn;
  for (int step = 0; step < 40; ++step) {
    trace().clear();
    pause_screen_step(player_);
    drawn.push_back(flow_fakes::only({"sprite_draw_actor"}).size());
    for (int wait = 0; wait < pause_trail_interval; ++wait) pause_screen_step(player_);
    EXPECT_EQ(flow_fakes::only({"sprite_draw_actor"}).size(), drawn.back());  // counted down
  }
  // One more image each step up to nine.
  EXPECT_EQ(drawn[0], 1u);
  EXPECT_EQ(drawn[1], 2u);
  EXPECT_EQ(drawn[8], 9u);
  EXPECT_EQ(drawn[39], 9u);
  std::array<u8, kActorBytes> after{};
  guest_copy_out(after.data(), player_, kActorBytes);
  EXPECT_EQ(before, after);
}

TEST_F(PauseScreen, TheSameSeedFliesTheSameTrail) {
  std::vector<u32> xs[2];
  for (int run = 0; run < 2; ++run) {
    random_state_first = 0x1234567;
    random_state_second = 0x7654321;
    g_pause_screen_idle = 1;
    flow_fakes::g().on["sprite_draw_actor"] = [&](u32 a) { xs[run].push_back(rd32(a + offsetof(actor, x))); };
    for (u32 i = 0; i < kPauseTrailDelay + 30; ++i) pause_screen_step(player_);
  }
  EXPECT_FALSE(xs[0].empty());
  EXPECT_EQ(xs[0], xs[1]);
  for (const u32 x : xs[0]) EXPECT_LT(static_cast<i32>(x), 330 << 16);
}

// The low two bits of one step of the first random word pick the edge the trail enters from.
TEST_F(PauseScreen, TwoRandomBitsPickTheTrailsEdge) {
  struct row {
    i32 seed;  // stepped: shifted left, XORed with 0x1D872B41 when not above 0
    const char* edge;
    i32 x, y;  // -1: random along the edge
    u32 heading_low, heading_span;
  } rows[] = {
      {0x40000000, "left", 0, -1, 16, 96},                         // 0x80000000: bits 00
      {static_cast<i32>(0x80000000u), "right", 319, -1, 144, 96},  // 0x1D872B41: bits 01
      {1, "top", -1, 0, 256 - 48, 96},                             // 2: bits 10
      {static_cast<i32>(0xFFFFFFFFu), "bottom", -1, 239, 80, 96},  // 0xE278D4BF: bits 11
  };
  pause_trail_speed = 0;  // the first image stands at the start point
  for (u32 i = 0; i < 4; ++i) {
    const row& r = rows[i];
    SCOPED_TRACE(r.edge);
    random_state_first = r.seed;
    g_pause_screen_idle = 0;
    pause_screen_restart_trail();
    i32 x = -100, y = -100;
    u32 angle = 0;
    flow_fakes::g().on["sprite_draw_actor"] = [&](u32 a) {
      if (x != -100) return;  // the newest image comes first
      x = static_cast<i32>(rd32(a + offsetof(actor, x)) - view_origin_x.get());
      y = static_cast<i32>(rd32(a + offsetof(actor, y)) - view_origin_y.get());
      angle = rd32(a + offsetof(actor, angle));
    };
    pause_screen_step(player_);
    ASSERT_NE(x, -100);
    if (r.x >= 0) {
      EXPECT_EQ(x, r.x << 16);
    }
    if (r.y >= 0) {
      EXPECT_EQ(y, r.y << 16);
    }
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 320 << 16);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, 240 << 16);
    // Each image is drawn a quarter turn aside, to one side and then to the other.
    const u32 heading = ((angle >> 16) - (i % 2 == 0 ? 192 : 64)) & 0xFF;
    EXPECT_LT((heading - r.heading_low) & 0xFF, r.heading_span) << heading;
  }
}

// The case table holds seven code addresses; their order in the code is the actions' order.
TEST_F(PauseScreen, CommandsTwoToEightApplyTheActionsOfTheCaseTable) {
  const u32 targets[7] = {0x40A040, 0x40A000, 0x40A0C0, 0x40A010, 0x40A090, 0x40A020, 0x40A060};
  for (u32 i = 0; i < 7; ++i) wr32(pause_command_cases + 4 * i, targets[i]);
  struct row {
    u8 command;
    i32 action;
  } rows[] = {{2, 3}, {3, 0}, {4, 6}, {5, 1}, {6, 5}, {7, 2}, {8, 4}, {9, -1}, {1, -1}};
  for (const row& r : rows) EXPECT_EQ(pause_command_action(r.command), r.action) << int(r.command);

  const u32 powerups[5] = {5, 4, 6, 2, 8};
  for (u8 command = 2; command <= 8; ++command) {
    SCOPED_TRACE(int(command));
    player_keep_lives_switch = 0;
    player_no_hurt_switch = 0;
    player_item_resume = -1;
    player_lives = 3;
    pause_screen_active = 1;
    game_frozen = 1;
    g_pause_screen_idle = 1;
    g_pause_command = command;
    pause_screen_step(player_);
    EXPECT_EQ(g_pause_command, kPauseCommandDone);
    const i32 action = pause_command_action(command);
    EXPECT_EQ(player_lives.get(), action == 0 ? 99u : 3u);
    // The words player_die, player_hurt and player_update read.
    EXPECT_EQ(player_keep_lives_switch.get(), action == 0 ? 1u : 0u);
    EXPECT_EQ(player_item_resume.get(),
              action >= 1 && action <= 5 ? static_cast<i32>(powerups[action - 1]) : -1);
    EXPECT_EQ(player_no_hurt_switch.get(), action == 6 ? 1u : 0u);
    pause_screen_step(player_);  // the command asked to leave
    EXPECT_EQ(pause_screen_active.get(), 0u);
  }
  // The frame's own check leaves the demo and bonus levels alone.
  g_pause_command = 3;
  level_id = 68;
  level_apply_pause_command();
  EXPECT_EQ(g_pause_command, 3);
  level_id = 5;
  side_level_active = 1;
  level_apply_pause_command();
  EXPECT_EQ(g_pause_command, 3);
  side_level_active = 0;
  level_apply_pause_command();
  EXPECT_EQ(g_pause_command, kPauseCommandDone);
}

TEST_F(FlowTest, MenuButtonsIdentityTwiceThenRestoreGivesTheIdentity) {
  const u8 bindings[15] = {0, 1, 2, 3, 9, 8, 12, 7, 4, 5, 10, 11, 14, 13, 6};
  for (u32 i = 0; i < 15; ++i) wr8(button_map + i, bindings[i]);
  menu_buttons_identity();
  for (u32 i = 0; i < 15; ++i) EXPECT_EQ(rd8(button_map + i), i == 7 || i == 10 || i == 11 ? bindings[i] : i);
  menu_buttons_restore();
  for (u32 i = 0; i < 15; ++i) EXPECT_EQ(rd8(button_map + i), bindings[i]);
  menu_buttons_identity();
  menu_buttons_identity();  // saves the identity
  menu_buttons_restore();
  for (u32 i = 0; i < 15; ++i) EXPECT_EQ(rd8(button_map + i), i == 7 || i == 10 || i == 11 ? bindings[i] : i);
}

}  // namespace
