// The pause handshake: the UI thread (this test's thread) pauses and resumes a real game
// thread, both under the machine lock; every wait is bounded by a host deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/error_box.h"
#include "game/platform/movie.h"
#include "game/platform/sound.h"
#include "game/platform/ui_pause.h"
#include "game_fixture.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kFrameLoop = 0x0E100000;  // test thread routine
std::atomic<u32> g_frames{0};

// A game thread's frame loop as the game flow runs it: a frame, the pause-picture step when a
// pause is requested, then the pause point; until the quit request.
u32 frame_loop(u32) {
  game_thread_alive = 1;
  while (game_quit_request < 2) {
    g_frames.fetch_add(1);
    if (pause_state == 1) pause_state = 2;  // the pause picture is saved here
    game_pause_point();
    win32_call<"Sleep">(0);
  }
  game_thread_alive = 0;
  return 0;
}
RECOMP_STDCALL(kFrameLoop, frame_loop);

class Pause : public game_test::ClockedTest {
 protected:
  void SetUp() override {
    ClockedTest::SetUp();
    g_frames = 0;
    game_mode = 2;
    game_active = 1;
  }
  void TearDown() override {
    game_quit_request = 2;
    if (thread_) {
      EXPECT_EQ(win32_call<"WaitForSingleObject">(thread_, 10000), 0u) << "game thread did not end";
      win32_call<"CloseHandle">(thread_);
    }
    ClockedTest::TearDown();
  }
  void start_game_thread() {
    thread_ = win32_call<"CreateThread">(0, 0, kFrameLoop, 0, 0, 0);
    ASSERT_NE(thread_, 0u);
    wait_for([] { return g_frames > 3; });
  }
  // Polls with the machine given up between looks; fails after ten seconds.
  template <class F>
  void wait_for(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "handshake did not finish";
      win32_call<"Sleep">(0);
    }
  }
  u32 thread_ = 0;
};

TEST_F(Pause, PauseParksTheGameThreadAndResumeReleasesIt) {
  const u32 frame = scratch(240 * 2048);  // video memory's visible rows, 2,048 bytes apart
  video_memory_base = frame;
  guest_fill(frame, 0xAB, 240 * 2048);
  start_game_thread();

  app_pause_game();  // returns only once the game thread has parked
  EXPECT_EQ(pause_state, 2u);
  EXPECT_EQ(game_thread_alive, 0u);
  EXPECT_EQ(game_active, 0u);
  const u32 parked_at = g_frames;
  for (int i = 0; i < 50; ++i) win32_call<"Sleep">(0);
  EXPECT_EQ(g_frames, parked_at) << "a parked game thread ran frames";

  app_pause_game();  // already paused: nothing happens
  EXPECT_EQ(pause_state, 2u);

  app_resume_game();
  EXPECT_EQ(pause_state, 0u);
  EXPECT_EQ(game_active, 1u);
  EXPECT_EQ(rd8(frame), 0u);
  EXPECT_EQ(rd8(frame + 239 * 2048 + 639), 0u);
  EXPECT_EQ(rd8(frame + 640), 0xABu);  // beyond the visible row
  wait_for([&] { return g_frames > parked_at + 3 && game_thread_alive == 1; });
}

TEST_F(Pause, QuitRequestEndsThePauseWait) {
  // No frame loop reaches its pause point: only the quit request ends the wait.
  game_thread_alive = 1;
  clock_->on_sleep = [](u32) { game_quit_request = 2; };
  app_pause_game();
  EXPECT_EQ(pause_state, 1u);
  EXPECT_EQ(game_active, 0u);
}

TEST_F(Pause, GameModesWithoutPauseChangeNothing) {
  for (u32 mode : {0u, 1u, 3u, 4u, 5u}) {
    game_mode = mode;
    app_pause_game();
    EXPECT_EQ(pause_state, 0u) << mode;
    EXPECT_EQ(game_active, 1u) << mode;
  }
}

TEST_F(Pause, ErrorBoxOrMovieDoNotTouchThePauseState) {
  error_box_kind = 2;
  app_pause_game();
  EXPECT_EQ(game_active, 1u);
  error_box_kind = 0;
  movie_window = 0x10030;
  doubles_.answer("mciSendCommandA", 4, 0);
  app_pause_game();
  EXPECT_EQ(game_active, 0u);
  EXPECT_EQ(pause_state, 0u);
  // The movie is paused instead of the game.
  ASSERT_EQ(doubles_.calls_of("mciSendCommandA").size(), 1u);
  EXPECT_EQ(doubles_.calls_of("mciSendCommandA")[0].args[1], 0x809u);
  EXPECT_EQ(movie_paused, 1u);
}

TEST_F(Pause, ResumeWhileRunningChangesNothing) {
  video_memory_base = scratch(2048);
  guest_fill(video_memory_base, 0xAB, 16);
  pause_state = 1;
  app_resume_game();
  EXPECT_EQ(rd8(video_memory_base), 0xABu);
  EXPECT_EQ(pause_state, 1u);
}

TEST_F(Pause, GameThreadWaitsForTheStartFlagOrAQuit) {
  game_active = 0;
  int sleeps = 0;
  // The start comes with a quit, so that the main loop returns as soon as it is entered.
  clock_->on_sleep = [&](u32) {
    if (++sleeps == 3) game_active = 1, game_quit_request = 2;
  };
  EXPECT_EQ(app_game_thread(0), 0u);
  EXPECT_EQ(sleeps, 3);
  EXPECT_EQ(game_thread_alive, 0u);

  // A quit before the start flag: the main loop is still entered, and returns.
  game_active = 0;
  game_quit_request = 2;
  sleeps = 0;
  EXPECT_EQ(app_game_thread(0), 0u);
  EXPECT_EQ(sleeps, 0);
}

}  // namespace
