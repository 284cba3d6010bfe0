// Scripted runs of the game thread's loops over a level bundle of make_level.py served as the
// resident file: checkpoint retries, game over, the demo, bonus levels, the ending, the
// movies, restarts and the end of a game; a close during each wait; the text screen.
#include "game/flow/cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "flow_world.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/level.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/screens.h"
#include "game/platform/files.h"
#include "game/platform/input.h"
#include "game/platform/movie.h"
#include "game/platform/pad.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/voice.h"
#include "graphics/game_words.h"
#include "support/process.h"

namespace {

using flow_world::FlowTest;
using strings = std::vector<std::string>;

constexpr u32 kLevel = 5, kBonus = 7, kExit = 8, kSceneAll = 9, kSceneSome = 10;
constexpr u32 kPage = 0x4AF000;  // below the image's resource area
const char* const kResident = "LEVEL.RES";

u32 pad_bit(u32 button) { return 1u << button; }

class Cycle : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    wr32(pool_total_bytes.addr, 16 * kBlockBytes);
    wr32(pool_first_bytes.addr, kBlockBytes + 100);
    for (u32 i = 0; i < 15; ++i) wr32(pad_mask_table + 4 * i, pad_bit(i));
    wr32(pad_mask_table + 60, 0xFFFFFFFFu);
    for (u32 id : {kTitleLevel, kLevel, kExit, kLevelDemo}) attr(id, {0, 0, kResidentBundle, 0, 0, 0, 0, 0});
    // The ending's scenes build the player's set again.
    for (u32 id : {kSceneAll, kSceneSome}) attr(id, {kAttrPlayerSet, 0, kResidentBundle, 0, 0, 0, 0, 0});
    attr(kLevel, {0, 0, kResidentBundle, 0, 0, 0, 0, 9});
    attr(kBonus, {kAttrBonusLevel, 0, kResidentBundle, 0, 0, 0, 0, 0});
    wr32(numbered_files_source.addr, scratch(sizeof(bundle_record)));
    img_->str(resident_file_name, kResident);
    wr32(demo_chunk_record.addr, scratch(sizeof(chunk_read)));
    for (u32 i = 0; i < kDemoFiles; ++i) wr32(demo_members + 4 * i, 7);
    // The text screen's page 0: a prompt and two lines; it continues with level 5.
    wr32(text_screen_pages, kPage);
    wr32(text_screen_levels, kLevel);
    wr32(kPage, text("CONTINUE?"));
    wr32(kPage + 4, text("GAME OVER"));
    wr32(kPage + 8, text("TRY AGAIN"));
    wr32(ending_scenes_complete, kSceneAll);
    wr32(ending_scenes_other, kSceneSome);
    intro_level_record = scratch(sizeof(level_data));  // the game data's word holds the intro's record
    player_common_set = 1;                             // built: the player's set has its own tests

    dir_ = std::make_unique<tov_test::temp_dir>();
    const std::string cmd =
        "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/flow/make_level.py " + dir_->path + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::filesystem::rename(dir_->path + "/small_1x1.bundle", dir_->path + "/" + kResident);
    std::filesystem::rename(dir_->path + "/text_screen.bundle", dir_->path + "/3.BUN");
    std::filesystem::rename(dir_->path + "/player_set.item", dir_->path + "/2.BUN");
    img_->str(numbered_file_format, "%d.BUN");
    // The recorded pad stream: the empty pad for 2 frames, then its end.
    dir_->write("7.BUN", std::string("\x01\x02\0\0\0\0\x03", 7));
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_->path);

    doubles_->answer("sndPlaySoundA", 2, 1).answer("DirectSoundCreate", 3, 0x88780078u);
    doubles_->replace("PostMessageA", 4, [this](const std::vector<u32>& a) {
      if (a[1] == kMsgPlayMovie) {
        movies_.push_back(guest_str(a[2]));
        if (on_movie_) on_movie_(a[3]);
      }
      if (a[1] == kMsgCloseMovie) ++stops_;
      return 1u;
    });
    flow_fakes::g().on["collision_pass"] = [this](u32) {
      seen_.push_back(level_id);
      if (script_) script_(level_id, frame_counter - 4);
    };
    flow_fakes::g().on["packet_fill_rect"] = [this](u32) {  // a text screen frame
      if (text_script_) text_script_(text_frames_++);
    };
  }
  void TearDown() override {
    file_close_all();  // as a game's teardown: the resident file's handle stays open till then
    std::filesystem::current_path(cwd_);
    FlowTest::TearDown();
  }
  // As game_run sets up a game, then its sub-states.
  void run_substates(i32 substate, u32 level) {
    ASSERT_EQ(file_load_resident(), 1u);
    demo_buffer = scratch(kDemoBufferBytes);
    loader_init_pool();
    play_substate = substate;
    level_id = level;
    game_run_substates();
  }
  int count(const std::string& name) const {
    return static_cast<int>(std::count(g_calls.begin(), g_calls.end(), name));
  }
  std::unique_ptr<tov_test::temp_dir> dir_;
  std::filesystem::path cwd_;
  std::function<void(u32 level, u32 frame)> script_;
  std::function<void(u32 frame)> text_script_;
  std::function<void(u32 finished)> on_movie_;
  std::vector<u32> seen_;  // the level of every unfrozen frame
  strings movies_;
  int stops_ = 0;
  u32 text_frames_ = 0;
};

TEST_F(Cycle, ACheckpointRetryKeepsTheLevelAndSkipsTheVoiceWait) {
  int runs = 0;
  script_ = [&](u32, u32 frame) {
    if (frame != 2) return;
    if (++runs == 1) {
      checkpoint_number = 1;  // the player died past a checkpoint
      play_substate = kSubstateReplay;
    } else {
      play_substate = kSubstateLeave;
    }
  };
  run_substates(kSubstateLevel, kLevel);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(count("idle_set_request"), 1);  // loaded once
  // The sequencer's, then the second run's end: the retry itself waited for nothing. The
  // checkpoint was spent by the retry's start, so leaving the second run unloads the level.
  EXPECT_EQ(count("idle_set_poll"), 2);
  EXPECT_EQ(g_resident_level, -1);
}

// A level's end records it as the level just left, which the hub's set-up reads.
TEST_F(Cycle, ALevelsEndRecordsItAsTheLevelLeft) {
  u32 left = 0;
  script_ = [&](u32 level, u32 frame) {
    if (frame != 1) return;
    if (level == kLevel) {
      level_id = kExit;
    } else {
      left = g_last_ordinary_level;
      play_substate = kSubstateLeave;
    }
  };
  run_substates(kSubstateLevel, kLevel);
  EXPECT_EQ(left, kLevel);
  EXPECT_EQ(g_last_ordinary_level, kExit);
}

TEST_F(Cycle, GameOverReloadsTheLevelAfterTheTextScreen) {
  int runs = 0;
  script_ = [&](u32, u32 frame) {
    if (frame != 1) return;
    if (++runs == 1) {
      g_game_over_flag = 1;
      play_substate = kSubstateReplay;
    } else {
      play_substate = kSubstateLeave;
    }
  };
  text_script_ = [&](u32 frame) {
    if (frame == 1) flow_world::g_pad_word = pad_bit(5);  // confirm "continue"
  };
  run_substates(kSubstateLevel, kLevel);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(count("idle_set_request"), 2);  // the level was loaded again
  EXPECT_EQ(g_game_over_flag, 0u);
  EXPECT_GE(text_frames_, 2u);
  EXPECT_EQ(flow_fakes::count("fade_start 10"), 1);  // the game over's fade to black
}

TEST_F(Cycle, ADemoEndsAtTheTitleWithATenFrameFade) {
  // The demo's stream runs out in its third frame.
  script_ = [&](u32 level, u32) {
    if (level == kTitleLevel) play_substate = kSubstateLeave;
  };
  run_substates(kSubstateDemo, kTitleLevel);
  EXPECT_EQ(seen_, (std::vector<u32>{kLevelDemo, kLevelDemo, kLevelDemo, kTitleLevel}));
  EXPECT_EQ(demo_running.get(), 0u);
  EXPECT_EQ(flow_fakes::count("fade_start 10"), 1);
  EXPECT_EQ(flow_fakes::count("fade_run"), 1);
}

TEST_F(Cycle, ABonusLevelReturnsToItsPointUnlessAnAbortCancelsIt) {
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "finished");
    seen_.clear();
    side_level_active = 0;
    checkpoint_number = 0;
    bool back = false;
    u32 arrival = 0;
    script_ = [&](u32 level, u32 frame) {
      if (frame != 1) return;
      if (level == kLevel && back) arrival = arrival_marker_number;
      if (level == kLevel && !back) {
        back = true;
        checkpoint_number = 2;
        level_id = kBonus;  // the bonus level's entrance
      } else if (level == kBonus) {
        if (abort)
          game_abort_request = 1;
        else
          level_id = kExit;
      } else {
        play_substate = kSubstateLeave;
      }
    };
    run_substates(kSubstateLevel, kLevel);
    ASSERT_GE(seen_.size(), 3u);
    EXPECT_EQ(seen_.back(), abort ? kTitleLevel : kLevel);
    EXPECT_EQ(level_bonus_marker(kBonus), 1);
    EXPECT_EQ(side_level_active.get(), 0u);
    if (!abort) EXPECT_EQ(arrival, 2u);  // the return started at the saved checkpoint
    loader_free_pool();
    file_close_all();
  }
}

TEST_F(Cycle, TheIntroShowsTheRecordItsWordHoldsThenTheLevelShowsItsOwn) {
  attr(kLevel, {kAttrHasIntro, 0, kResidentBundle, 0, 0, 0, 0, 0});
  const u32 intro = intro_level_record, main = level_record;
  std::vector<u32> shown;  // the level record word in each frame
  script_ = [&](u32, u32 frame) {
    shown.push_back(level_record);
    if (frame != 1) return;
    if (level_record == intro)
      wr8(button_bytes + kButtonPressed + 5, 1);  // confirm skips the intro
    else
      play_substate = kSubstateLeave;
  };
  run_substates(kSubstateIntro, kLevel);
  EXPECT_EQ(shown, (std::vector<u32>{intro, intro, main, main}));
  EXPECT_EQ(rd32(intro_level_record.addr), intro);  // the word itself is left alone
}

TEST_F(Cycle, TheEndingPlaysTheListThatTheEightProgressFlagsChoose) {
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "all eight complete" : "one missing");
    seen_.clear();
    for (const u32 id : kEndingCheckedLevels) level_progress.set(id, 2);
    if (!all) level_progress.set(62, 0);
    script_ = [&](u32, u32 frame) {
      if (frame == 1) flow_world::g_pad_word = pad_bit(5);  // skipped by confirm
      if (frame == 2) flow_world::g_pad_word = 0;
    };
    run_substates(kSubstateEnding, kLevel);
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_.front(), all ? kSceneAll : kSceneSome);
    EXPECT_EQ(play_substate.get(), kSubstateLeave);
    EXPECT_EQ(game_mode.get(), 2u);
    EXPECT_EQ(g_level_change_check_off, 0u);
    loader_free_pool();
    file_close_all();
  }
}

TEST_F(Cycle, TheTextScreensChoiceLeadsOnThroughTheIntroOrOutOfTheGame) {
  struct row {
    const char* name;
    std::vector<u32> presses;  // one pad word per frame from the second on
    bool abort;
    i32 substate;
  } rows[] = {
      {"continue", {pad_bit(5)}, false, kSubstateIntro},
      {"down, confirm", {pad_bit(3), 0, pad_bit(5)}, false, kSubstateLeave},
      {"down, up, confirm", {pad_bit(3), pad_bit(2), 0, pad_bit(5)}, false, kSubstateIntro},
      {"an abort", {}, true, kSubstateLeave},
  };
  ASSERT_EQ(file_load_resident(), 1u);
  loader_init_pool();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    trace().clear();
    text_frames_ = 0;
    g_text_screen_choice = 0;
    g_text_screen_number = 0;
    g_game_over_flag = 1;
    player_health = 0;
    level_id = 40;
    const u32 free_before = pool_free_count;
    text_script_ = [&](u32 frame) {
      if (r.abort && frame == 3) game_abort_request = 1;
      flow_world::g_pad_word = frame >= 1 && frame - 1 < r.presses.size() ? r.presses[frame - 1] : 0;
    };
    text_screen_run();
    EXPECT_EQ(play_substate.get(), r.substate);
    EXPECT_EQ(level_id.get(), kLevel);  // the page's level
    EXPECT_EQ(player_health.get(), 3u);
    EXPECT_EQ(player_max_health.get(), 3u);
    EXPECT_EQ(g_game_over_flag, 0u);
    EXPECT_EQ(game_abort_request.get(), 0);
    EXPECT_EQ(pool_free_count.get(), free_before);  // the screen's blocks went back
    const strings printed = flow_fakes::only({"text_print"});
    ASSERT_GE(printed.size(), 4u);
    EXPECT_EQ(strings(printed.begin(), printed.begin() + 4),
              (strings{"text_print 32,24", "text_print 32,32", "text_print 32,90", "text_print 40,90"}));
    EXPECT_EQ(flow_fakes::count("fade_start 2"), 1);
    EXPECT_EQ(flow_fakes::only({"sprite_draw_actor_simple"}).size(), text_frames_);
  }
  g_text_screen_number = 2;
  EXPECT_EXIT(text_screen_run(), testing::ExitedWithCode(10), "text screen 2 is outside");
}

// --- the main loop ---------------------------------------------------------------------------

class MainLoop : public Cycle {
 protected:
  void SetUp() override {
    Cycle::SetUp();
    img_->str(opening_movie_name, "OPEN.AVI")
        .str(second_movie_name, "SECOND.AVI")
        .str(closing_movie_name, "CLOSE.AVI");
    game_mode = 0;
    game_quit_request = 0;
  }
};

TEST_F(MainLoop, MoviesAreSkippedByTheArgumentAndTheSecondByAnAbort) {
  struct row {
    u32 argument;
    bool abort;
    strings movies;
  } rows[] = {{0, false, {"OPEN.AVI", "SECOND.AVI"}}, {0, true, {"OPEN.AVI"}}, {1, false, {}}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.argument << (r.abort ? " abort" : ""));
    movies_.clear();
    game_mode = 0;
    game_quit_request = 0;
    game_abort_request = r.abort ? 1 : 0;
    on_movie_ = [](u32 finished) { wr32(finished, 1); };  // each movie ends at once
    script_ = [](u32, u32) { game_quit_request = 2; };    // the title level is reached
    EXPECT_EQ(game_main(r.argument), 0u);
    EXPECT_EQ(movies_, r.movies);
    EXPECT_EQ(game_abort_request.get(), 0);
    EXPECT_EQ(game_thread_alive.get(), 0u);
    EXPECT_EQ(seen_.empty(), false);
    seen_.clear();
  }
}

TEST_F(MainLoop, AHeldKeySendsOneStopPerPollUntilTheMovieEnds) {
  window_focused = 1;
  joystick_id = 0xFFFFFFFFu;
  int polls = 0;
  clock_->on_sleep = [&](u32) {
    ++polls;
    if (polls == 4) game_quit_request = 2;
  };
  movie_pending = 1;
  on_movie_ = [](u32) {};
  doubles_->answer("GetAsyncKeyState", 1, 0x8000);  // every bound key is held
  game_main(0);
  EXPECT_EQ(movies_, strings{"OPEN.AVI"});
  EXPECT_EQ(stops_, 4);  // one per poll; the next poll sees the quit and stops waiting
}

// A quit that ends a movie wait still moves the mode on, as the movie's end would.
TEST_F(MainLoop, AQuitDuringAMovieAdvancesTheMode) {
  struct row {
    u32 mode, next;
    const char* movie;
  } rows[] = {{0, 1, "OPEN.AVI"}, {1, 2, "SECOND.AVI"}, {4, 6, "CLOSE.AVI"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.mode);
    movies_.clear();
    game_mode = r.mode;
    game_quit_request = 0;
    on_movie_ = [](u32) { game_quit_request = 2; };  // the movie never ends: the window closes
    EXPECT_EQ(game_main(0), 0u);
    EXPECT_EQ(movies_, strings{r.movie});
    EXPECT_EQ(game_mode.get(), r.next);
    EXPECT_EQ(game_thread_alive.get(), 0u);
  }
}

TEST_F(MainLoop, ARestartRequestInTheIdleModeGoesBackToTheTitle) {
  game_mode = 6;
  int sleeps = 0;
  clock_->on_sleep = [&](u32) {
    if (++sleeps == 3) game_quit_request = 1;
  };
  script_ = [&](u32 level, u32) {
    EXPECT_EQ(level, kTitleLevel);
    EXPECT_EQ(game_quit_request.get(), 0u);
    game_quit_request = 2;
  };
  game_main(1);
  EXPECT_EQ(seen_, std::vector<u32>{kTitleLevel});
}

TEST_F(MainLoop, LeavingTheGameStartsAFreshOneAtTheTitle) {
  int games = 0;
  script_ = [&](u32 level, u32 frame) {
    if (frame != 1) return;
    EXPECT_EQ(level, kTitleLevel);
    if (++games == 1)
      play_substate = kSubstateLeave;
    else
      game_quit_request = 2;
  };
  game_main(1);
  EXPECT_EQ(games, 2);
  EXPECT_EQ(flow_fakes::count("player_reset_new_game"), 2);
  EXPECT_EQ(flow_fakes::only({"font_free"}).size(), 2u);
}

// Every wait ends on a close (quit request 2) and the game thread leaves its main loop.
TEST_F(MainLoop, ACloseEndsEveryWaitOfTheGameThread) {
  struct row {
    const char* wait;
    u32 mode;
    std::function<void()> arrange;                    // before the run
    std::function<void(u32 level, u32 frame)> title;  // at the title level
  } rows[] = {
      {"the opening movie", 0, [] {}, nullptr},
      {"the idle mode", 6, [] {}, nullptr},
      {"the level start", 2,
       [this] {
         attr(kTitleLevel, {0, 0, kResidentBundle, 0, 0, 0, 0, 9}), g_idle_ready = 0;
       },
       nullptr},
      {"the frames of a level", 2, [] {}, [](u32, u32) {}},
      {"the voice at a level's end", 2, [] {},
       [](u32, u32 frame) {
         if (frame != 1) return;
         voice_enabled = 1, voice_playing = 1, voice_clip_request = 1;
         level_id = kLevel;
       }},
      {"the idle set at a level's end", 2, [] {},
       [](u32, u32 frame) {
         if (frame == 1) g_idle_ready = 0, level_id = kLevel;
       }},
      {"the text screen", 2, [] {},
       [](u32, u32 frame) {
         if (frame == 1) play_substate = kSubstateText;
       }},
      {"the intro", 2,
       [this] {
         attr(kLevel, {kAttrHasIntro, 0, kResidentBundle, 0, 0, 0, 0, 0});
       },
       [](u32 level, u32 frame) {
         if (level == kTitleLevel && frame == 1) level_id = kLevel, play_substate = kSubstateIntro;
       }},
      {"the ending's scene start", 2,
       [this] {
         attr(kSceneSome, {kAttrPlayerSet, 0, kResidentBundle, 0, 0, 0, 0, 9});
       },
       [](u32, u32 frame) {
         if (frame == 1) g_idle_ready = 0, play_substate = kSubstateEnding;
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.wait);
    game_mode = r.mode;
    game_quit_request = 0;
    g_idle_ready = 1;
    r.arrange();
    std::atomic<bool> reached{r.title == nullptr};
    script_ = [&](u32 level, u32 frame) {
      if (r.title) r.title(level, frame);
      reached = true;
    };
    // The UI thread's close, once the game thread has reached the wait.
    std::thread ui([&] {
      while (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      game_quit_request = 2;
    });
    EXPECT_EQ(game_main(r.mode == 2 ? 1 : 0), 0u);
    ui.join();
    EXPECT_EQ(game_thread_alive.get(), 0u);
    EXPECT_EQ(title_return_lock.get(), 0u);
  }
}

}  // namespace
