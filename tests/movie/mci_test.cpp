// The MCI movie player against a movie written by ffmpeg: commands, frames shown at their
// times into a framebuffer, sound through a stream slot drained by the manual audio backend,
// and the MM_MCINOTIFY that ends it. The player's clock is the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hle/user32/user32.h"
#include "hle/winmm/movie.h"
#include "platform/audio.h"
#include "runtime/guest_mem.h"
#include "runtime/hle_path.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"
#include "support/game_kit.h"
#include "support/process.h"

namespace {

using tov_test::shim_doubles;
using tov_test::temp_dir;

constexpr u32 kMainWindow = 0x10010;
constexpr u32 kMovieWindow = 0x10070;

u32 g_now = 0;
u32 test_clock() { return g_now; }

// A framebuffer of 320x240 and the number of commits.
struct screen {
  std::vector<u16> pixels = std::vector<u16>(320 * 240, 0xFFFF);
  int commits = 0;
} g_screen;

const tov_movie_output kScreen = {
    [] { return false; },
    nullptr,
    [](tov_movie_frame* f) {
      *f = {g_screen.pixels.data(), 320, 240, 640};
      return 0;
    },
    [](u32 out[4], u32 tw, u32 th, u32 w, u32 h) {
      // Integer fit of the kind the renderer gives; the test movie is 4:3 like the target.
      const u32 s = std::min(tw / w, th / h);
      out[0] = (tw - w * s) / 2, out[1] = (th - h * s) / 2, out[2] = w * s, out[3] = h * s;
    },
    [] {
      ++g_screen.commits;
      return 0;
    },
    [] { return "no error"; },
};

struct notify {
  u32 message, wparam, lparam;
};

class Mci : public tov_test::GameTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = new temp_dir;
    const auto r = tov_test::run_process(
        {"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=80x60:rate=10:duration=1", "-f",
         "lavfi", "-i", "sine=frequency=440:sample_rate=11025:duration=1.5", "-ac", "1", "-c:v", "cinepak",
         "-c:a", "pcm_u8", "-y", dir_->file("MOVIE.AVI")});
    ASSERT_EQ(r.status, 0) << r.err;
    dir_->write("BROKEN.AVI", "RIFF but nothing a decoder can use");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    hle_set_drive('C', dir_->path.c_str());
    doubles_.answer("CreateWindowExA", 12, kMovieWindow);
    doubles_.answer("DestroyWindow", 1, 1);
    doubles_.answer("ShowWindow", 2, 0);
    doubles_.answer("MoveWindow", 6, 1);
    tov_audio_set_backend(&tov_audio_manual_backend);
    ASSERT_EQ(tov_audio_open(), 1);
    g_now = 1000;
    g_screen = {};
    tov_movie_register(0);
    tov_movie_set_clock(test_clock);
    tov_movie_set_output(&kScreen);
  }
  void TearDown() override {
    mci(0x804, 0, 0);
    tov_movie_set_output(nullptr);
    tov_audio_close();
    GameTest::TearDown();
  }

  u32 mci(u32 command, u32 flags, u32 block) {
    return win32_call<"mciSendCommandA">(1, command, flags, block);
  }
  u32 open(const char* name) {
    const u32 b = scratch(sizeof(MCI_OPEN_PARMSA));
    guest_rec<MCI_OPEN_PARMSA>(b)->lpstrElementName = text(name);
    guest_rec<MCI_OPEN_PARMSA>(b)->hWndParent = kMainWindow;
    return win32_call<"mciSendCommandA">(0, 0x803, 0x32200, b);
  }
  u32 play() {
    const u32 b = scratch(sizeof(MCI_PLAY_PARMS));
    guest_rec<MCI_PLAY_PARMS>(b)->dwCallback = kMainWindow;
    return mci(0x806, 0x01000001, b);
  }
  std::vector<notify> notifications() {
    std::vector<notify> out;
    notify n{};
    while (hle_msg_pop(&n.message, &n.wparam, &n.lparam))
      if (n.message == kMmMciNotify) out.push_back(n);
    return out;
  }
  // Time moves in 10 ms steps; the sound device consumes what plays in that time.
  void run_for(u32 ms) {
    for (u32 t = 0; t < ms; t += 10) {
      g_now += 10;
      tov_movie_pump();
      tov_audio_manual_pull(nullptr, 441);
    }
  }

  static temp_dir* dir_;
  shim_doubles doubles_;
};
temp_dir* Mci::dir_ = nullptr;

TEST_F(Mci, OpenReportsLengthWindowAndPlace) {
  const u32 b = scratch(sizeof(MCI_OPEN_PARMSA));
  guest_rec<MCI_OPEN_PARMSA>(b)->lpstrElementName = text("c:\\movie.avi");
  guest_rec<MCI_OPEN_PARMSA>(b)->hWndParent = kMainWindow;
  ASSERT_EQ(win32_call<"mciSendCommandA">(0, 0x803, 0x32200, b), 0u);
  EXPECT_EQ(guest_rec<MCI_OPEN_PARMSA>(b)->wDeviceID, 1u);
  const auto made = doubles_.calls_of("CreateWindowExA");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_STREQ(guest_str(made[0].args[1]), "STATIC");
  EXPECT_EQ(made[0].args[3], 0x50000000u);
  EXPECT_EQ(made[0].args[6], 80u);
  EXPECT_EQ(made[0].args[7], 60u);
  EXPECT_EQ(made[0].args[8], kMainWindow);

  const u32 st = scratch(sizeof(MCI_STATUS_PARMS));
  guest_rec<MCI_STATUS_PARMS>(st)->dwItem = 1;
  EXPECT_EQ(mci(0x814, 0x100, st), 0u);
  // The container's length, as ffprobe reads it.
  const auto probe = tov_test::run_process({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                            "format=duration", "-of", "csv=p=0", dir_->file("MOVIE.AVI")});
  EXPECT_EQ(guest_rec<MCI_STATUS_PARMS>(st)->dwReturn,
            static_cast<u32>(std::atof(probe.out.c_str()) * 1000 + 0.5));
  guest_rec<MCI_STATUS_PARMS>(st)->dwItem = 0x4001;
  EXPECT_EQ(mci(0x814, 0x100, st), 0u);
  EXPECT_EQ(guest_rec<MCI_STATUS_PARMS>(st)->dwReturn, kMovieWindow);
  const u32 where = scratch(sizeof(MCI_DGV_RECT_PARMS));
  EXPECT_EQ(mci(0x843, 0, where), 0u);
  EXPECT_EQ(guest_rec<MCI_DGV_RECT_PARMS>(where)->rc.right, 80);
  EXPECT_EQ(guest_rec<MCI_DGV_RECT_PARMS>(where)->rc.bottom, 60);

  const u32 set = scratch(sizeof(MCI_SET_PARMS));
  EXPECT_EQ(mci(0x80D, 0x400, set), 0u);  // milliseconds
  guest_rec<MCI_SET_PARMS>(set)->dwTimeFormat = 3;
  EXPECT_EQ(mci(0x80D, 0x400, set), 274u);
  EXPECT_EQ(mci(0x80D, 0, 0), 274u);
  EXPECT_EQ(mci(0x807, 0, 0), 274u);      // a seek that is not to the start
  EXPECT_EQ(mci(0x807, 0x100, 0), 0u);    // to the start
  EXPECT_EQ(mci(0x840, 0x10000, 0), 0u);  // realise
  // Place: the movie window moves to the record's rectangle, whose right and bottom are the size.
  const u32 put = scratch(sizeof(MCI_DGV_RECT_PARMS));
  guest_rec<MCI_DGV_RECT_PARMS>(put)->rc = RECT{40, 30, 240, 180};
  EXPECT_EQ(mci(0x842, 0x210002, put), 0u);
  const auto moved = doubles_.calls_of("MoveWindow");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].args, (std::vector<u32>{kMovieWindow, 40, 30, 240, 180, 1}));
  // Open and not yet playing, the mode is play: the game leaves its resume rounds on it.
  const u32 mode = scratch(sizeof(MCI_STATUS_PARMS));
  guest_rec<MCI_STATUS_PARMS>(mode)->dwItem = 4;
  EXPECT_EQ(mci(0x814, 0x102, mode), 0u);
  EXPECT_EQ(guest_rec<MCI_STATUS_PARMS>(mode)->dwReturn, 0x20Eu);
}

TEST_F(Mci, OpenFailures) {
  EXPECT_EQ(open("C:\\MISSING.AVI"), 275u);
  EXPECT_EQ(win32_call<"mciSendCommandA">(0, 0x803, 0x32200, scratch(28)), 275u);  // no name
  EXPECT_EQ(open("C:\\BROKEN.AVI"), 277u);
  EXPECT_EQ(mci(0x806, 1, scratch(12)), 257u);  // nothing open
  const u32 st = scratch(sizeof(MCI_STATUS_PARMS));
  EXPECT_EQ(mci(0x814, 0x100, st), 257u);
}

TEST_F(Mci, PlaysFramesAtTheirTimesThenNotifiesAfterTheSoundDrained) {
  ASSERT_EQ(open("C:\\MOVIE.AVI"), 0u);
  ASSERT_EQ(play(), 0u);
  tov_movie_pump();
  EXPECT_EQ(g_screen.commits, 1);  // the first frame is due at once
  // 80x60 fits 320x240 four times over: the picture fills the framebuffer.
  EXPECT_NE(g_screen.pixels[0], 0xFFFF);
  run_for(90);
  EXPECT_EQ(g_screen.commits, 1);
  run_for(10);
  EXPECT_EQ(g_screen.commits, 2);  // the second at 100 ms
  run_for(900);
  EXPECT_EQ(g_screen.commits, 10);
  // The pictures are done; the sound runs half a second longer.
  EXPECT_TRUE(notifications().empty());
  run_for(300);
  EXPECT_TRUE(notifications().empty());
  run_for(400);
  const auto n = notifications();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].wparam, 1u);  // successful
  EXPECT_EQ(n[0].lparam, 1u);  // the device
  // Played through, the movie stays at its end: a second play completes at once.
  ASSERT_EQ(play(), 0u);
  tov_movie_pump();
  EXPECT_EQ(notifications().size(), 1u);
}

TEST_F(Mci, PausingShiftsTheLaterFrames) {
  ASSERT_EQ(open("C:\\MOVIE.AVI"), 0u);
  ASSERT_EQ(play(), 0u);
  run_for(250);
  EXPECT_EQ(g_screen.commits, 3);
  EXPECT_EQ(mci(0x809, 2, 0), 0u);
  const u32 st = scratch(sizeof(MCI_STATUS_PARMS));
  guest_rec<MCI_STATUS_PARMS>(st)->dwItem = 4;
  EXPECT_EQ(mci(0x814, 0x102, st), 0u);
  EXPECT_EQ(guest_rec<MCI_STATUS_PARMS>(st)->dwReturn, 0x211u);  // paused
  run_for(5000);
  EXPECT_EQ(g_screen.commits, 3);
  EXPECT_EQ(mci(0x855, 0, 0), 0u);
  EXPECT_EQ(mci(0x814, 0x102, st), 0u);
  EXPECT_EQ(guest_rec<MCI_STATUS_PARMS>(st)->dwReturn, 0x20Eu);  // playing
  run_for(40);
  EXPECT_EQ(g_screen.commits, 3);
  run_for(10);
  EXPECT_EQ(g_screen.commits, 4);  // due at 300 ms of movie time
}

TEST_F(Mci, StopNotifiesAbortedAndSkipMoviesCompletesAtOnce) {
  ASSERT_EQ(open("C:\\MOVIE.AVI"), 0u);
  ASSERT_EQ(play(), 0u);
  run_for(100);
  EXPECT_EQ(mci(0x808, 0, 0), 0u);
  auto n = notifications();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].wparam, 4u);

  tov_movie_register(1);
  ASSERT_EQ(play(), 0u);
  n = notifications();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].wparam, 1u);
  const int shown = g_screen.commits;
  run_for(100);
  EXPECT_EQ(g_screen.commits, shown);  // nothing is shown
}

TEST_F(Mci, RequestsItDoesNotServeEndTheProcess) {
  ASSERT_EQ(open("C:\\MOVIE.AVI"), 0u);
  EXPECT_DEATH(mci(0x806, 2, scratch(12)), "synchronous MCI_PLAY is not supported");
  EXPECT_DEATH(mci(0x841, 1, scratch(16)), "unsupported MCI_WINDOW flags 0x1");
  EXPECT_DEATH(mci(0x8FF, 0, 0), "unsupported MCI command 0x8FF");
  EXPECT_DEATH(mci(0x842, 0x10000, scratch(20)), "unsupported MCI_PUT flags 0x10000");
  const u32 st = scratch(sizeof(MCI_STATUS_PARMS));
  guest_rec<MCI_STATUS_PARMS>(st)->dwItem = 2;
  EXPECT_DEATH(mci(0x814, 0x100, st), "unsupported MCI_STATUS item 0x2");
}

}  // namespace
