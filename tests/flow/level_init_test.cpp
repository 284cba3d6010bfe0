// The per-level reset: every word it sets is first filled with another value, then checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_world.h"
#include "game/actors/script_commands.h"
#include "game/collision/camera.h"
#include "game/collision/player_camera.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/movement/powerups.h"
#include "game/objects/progress.h"
#include "game/player/player.h"
#include "game/render/screen.h"
#include "graphics/game_words.h"

namespace {

using flow_world::FlowTest;

// One word the reset must set. addr and expected drive the check; name only labels a failure, and
// some labels differ from the symbol beside them, as "pause_enabled" does for keep_backdrop_chain.
struct word_row {
  const char* name;
  u32 addr;
  u32 expected;
};

class LevelInit : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Level 3 is the level these tests run: the reset must leave 3 in current_level, and the
    // restart point is read from entry 3.
    attr(3, {0, 0, 1, 0, 0, 0, 0, 0});
    level_tracks = 0;
    level_track_count = 0;
  }
  // Each row's word holds `fill` before the reset and its expected value after it.
  void check(const std::vector<word_row>& rows, u32 fill) {
    // Every row is filled before the one reset, so a row proves something only where its expected
    // value differs from the fill.
    for (const word_row& r : rows) wr32(r.addr, fill);
    level_init_state(record_);
    for (const word_row& r : rows) EXPECT_EQ(rd32(r.addr), r.expected) << r.name;
  }
};

TEST_F(LevelInit, NoExitIsPendingWhenALevelStarts) {
  const std::vector<word_row> rows = {
      {"exit_request_level", exit_request_level.addr, 0xFFFFFFFFu},
      {"exit_request_checkpoint", exit_request_checkpoint.addr, 0xFFFFFFFFu},
      {"exit_request_case", exit_request_case.addr, 0xFFFFFFFFu},
      {"exit_level", exit_level.addr, 0xFFFFFFFFu},
      {"exit_case", exit_case.addr, 0xFFFFFFFFu},
  };
  check(rows, 0);  // as an executable's data may hold them
  // A second fill shows that the result does not hang on the words being zero beforehand.
  check(rows, 7);
}

TEST_F(LevelInit, TheLevelsWordsStartFromTheirValues) {
  // No row expects this value, so a word the reset leaves alone fails its row.
  const u32 other = 0x5A5A5A5A;
  const std::vector<word_row> rows = {
      {"frame_flash_off", fade_in_suppressed.addr, 0},
      {"player_no_hurt_switch", player_no_hurt_switch.addr, 0},
      {"tile switch state 1", tile_switch_state_words[0], 0},
      {"tile switch state 2", tile_switch_state_words[1], 0},
      {"tile switch state 3", tile_switch_state_words[2], 0},
      {"tile switch count 1", tile_switch_count_words[0], 0},
      {"tile switch count 2", tile_switch_count_words[1], 0},
      {"tile switch count 3", tile_switch_count_words[2], 0},
      {"item_use_signal", item_use_signal.addr, 0},
      {"camera_position x", camera_position_x.addr, 0},
      {"camera_position y", camera_position_y.addr, 0},
      {"camera_shake x", camera_shake_x.addr, 0},
      {"camera_shake y", camera_shake_y.addr, 0},
      {"camera_scroll_lock x", camera_scroll_lock_x.addr, 0},
      {"camera_scroll_lock y", camera_scroll_lock_y.addr, 0},
      {"background_origin x", parallax_origin_x.addr, 0},
      {"background_origin y", parallax_origin_y.addr, 0},
      {"camera_follow_enabled", camera_follow_enabled.addr, 1},
      {"parallax_enabled", parallax_enabled.addr, 1},
      {"parallax_origin_follows", parallax_origin_follows.addr, 1},
      {"static_palette_index", static_palette_index.addr, 0},
      {"pause_enabled", keep_backdrop_chain.addr, 1},
      {"frame_counter", frame_counter.addr, 4},
      {"current_level_record", level_record.addr, record_},
      {"level_restart_id", current_level.addr, 3},
      {"view_half_step", view_half_step_y.addr, 0},  // both 16-bit words: y, then x
      {"player start x (no start marker)", player_start_x.addr, 0xFFFFFFFFu},
      {"player start y (no start marker)", player_start_y.addr, 0xFFFFFFFFu},
      {"entry-point number (spent)", checkpoint_number.addr, 0xFFFFFFFFu},
  };
  check(rows, other);
}

// The entry-point number the start keys see, and where it goes afterwards.
TEST_F(LevelInit, ARestartPointIsWhereThePlayerStartsAgain) {
  // An entry above zero wins over the restart point: entry 1 with restart 3 gives 1. An entry of 0
  // or -1 falls back to it: -1 with restart 3 gives 3, and 0 with restart 0 stays 0.
  struct row {
    const char* name;
    i32 entry;
    u8 restart;
    u32 seen;  // arrival_marker_number while the start keys spawn
  } rows[] = {
      {"no entry, no restart point", 0, 0, 0},     {"no entry, restart point 2", 0, 2, 2},
      {"spent entry, restart point 3", -1, 3, 3},  {"checkpoint 1 over restart point 3", 1, 3, 1},
      {"checkpoint 2, no restart point", 2, 0, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    checkpoint_number = r.entry;
    restart_points.set(3, r.restart);
    // No row expects 99, so a hook that never ran shows up as a mismatch.
    i32 seen = 99;
    // The number is sampled from inside the reset, at the moment the start keys are handled. Each
    // pass installs its own hook because it captures that pass's seen.
    flow_fakes::g().on["track_start_keys"] = [&](u32) {
      seen = static_cast<i32>(arrival_marker_number.get());
    };
    // A zero-ended table naming one list, whose own first word is zero, hung on the map header.
    const u32 lists = scratch(8), list = scratch(8);
    wr32(lists, list);
    wr32(lists + 4, 0);
    wr32(list, 0);
    wr32(map_ + offsetof(level_map_header, tracks), lists);
    level_init_state(record_);
    EXPECT_EQ(seen, static_cast<i32>(r.seen));
    // Spent in every row, even where it began at 0, so a later reset falls back to the restart
    // point.
    EXPECT_EQ(checkpoint_number.get(), -1);
    EXPECT_EQ(restart_points.get(3), r.restart);  // only read here
  }
}

// The player's start as the start marker leaves it, and the camera placed on it.
TEST_F(LevelInit, TheCameraStartsOnThePlayerAndSettlesInSixteenFollows) {
  // The unclamped camera is the start less 160 across and 168 down: 400, 300 gives 240, 132. The
  // 1000 by 600 map caps it at 679, 359, so 990, 590 ends there instead of at 830, 422.
  struct row {
    i32 start_x, start_y;  // px, -1 none
    u32 width, height;     // map px
    i32 camera_x, camera_y;
  } rows[] = {
      {400, 300, 1000, 600, 240, 132},
      {100, 100, 1000, 600, 0, 0},      // raised to 0
      {990, 590, 1000, 600, 679, 359},  // kept inside the map
      // A map no larger than the screen keeps the camera at 0 on that axis.
      {100, 100, 320, 240, 0, 0},
      {100, 100, 200, 100, 0, 0},
      {900, 100, 320, 600, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.start_x << "," << r.start_y << " in " << r.width << "x" << r.height);
    map_size(r.width, r.height);
    // The start has to be written from inside the reset, which puts -1 in both start words when no
    // marker sets them; values stored before the call would be lost.
    flow_fakes::g().on["track_start_keys"] = [&](u32) {
      player_actor = player_;
      // Positions are 16.16 fixed point: 400 px is stored as 0x01900000.
      player_start_x = r.start_x << 16;
      player_start_y = r.start_y << 16;
    };
    const u32 lists = scratch(8), list = scratch(8);
    wr32(lists, list);
    wr32(lists + 4, 0);
    wr32(list, 0);
    wr32(map_ + offsetof(level_map_header, tracks), lists);
    // Junk in the actor's x and in the previous position shows that the reset itself writes them.
    wr32(player_ + offsetof(actor, x), 0x12345678);
    camera_player_previous_x = 7;
    camera_player_previous_y = 7;
    // Without this the camera_follow count below would include calls from earlier rows.
    trace().clear();
    level_init_state(record_);
    EXPECT_EQ(static_cast<i32>(rd32(player_ + offsetof(actor, x))), r.start_x << 16);
    EXPECT_EQ(static_cast<i32>(rd32(player_ + offsetof(actor, y))), r.start_y << 16);
    EXPECT_EQ(rd32(player_ + offsetof(actor, pending_state)), 1u);
    // The previous position equals the start, so no movement is left over between the two.
    EXPECT_EQ(camera_player_previous_x.get(), r.start_x << 16);
    EXPECT_EQ(camera_player_previous_y.get(), r.start_y << 16);
    EXPECT_EQ(camera_position_x.get(), r.camera_x * 65536);
    EXPECT_EQ(camera_position_y.get(), r.camera_y * 65536);
    EXPECT_EQ(view_origin_x.get(), static_cast<u32>(r.camera_x * 65536));
    EXPECT_EQ(view_origin_y.get(), static_cast<u32>(r.camera_y * 65536));
    // The count is the same in each row, including those where the camera is held at 0.
    EXPECT_EQ(flow_fakes::count("camera_follow"), 16);
  }
}

}  // namespace
