// The game's entry against recorder doubles: the order of its calls, what it registers and
// creates, the start-up posts, and the single-instance path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/movie.h"
#include "game/routine_addresses.h"
#include "game_fixture.h"
#include "runtime/win32_records.h"
#include "support/process.h"

namespace {

using namespace game_test;
using tov_test::game_image;
using tov_test::regex_literal;
using tov_test::shim_call;
using tov_test::virtual_clock;

std::string hex(u32 v) {
  char s[16];
  std::snprintf(s, sizeof s, "%X", v);
  return s;
}

std::string describe(const shim_call& c) {
  std::string s = c.name + "(";
  for (size_t i = 0; i < c.args.size(); ++i) {
    if (i) s += ",";
    s += hex(c.args[i]);
  }
  return s + ")";
}

class AppMain : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    fill_game_image(*img_);
    window_doubles(doubles_);
    effect_bank_doubles(doubles_);
    clock_ = std::make_unique<virtual_clock>(doubles_);
  }
  // Made in SetUp, on the fresh address space and shim table.
  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
  std::unique_ptr<virtual_clock> clock_;
};

// Runs app_main with the message loop ending at once; at ExitProcess the calls of interest
// are written to standard error, one per line, and the process ends with the exit code.
[[noreturn]] void run_entry_and_report(shim_doubles& d, bool fullscreen_at_exit_stored) {
  if (!fullscreen_at_exit_stored) {
    d.replace("RegQueryValueExA", 6, [](const std::vector<u32>& a) -> u32 {
      // Only the full-screen value is stored, as 0.
      if (std::strcmp(guest_str(a[1]), "FullScreen") != 0) return 2;
      wr32(a[3], 4);
      wr32(a[4], 0);
      wr32(a[5], 4);
      return 0;
    });
  }
  // The class record lives only for the call: it is described then.
  static std::vector<std::string> classes;
  d.replace("RegisterClassA", 1, [](const std::vector<u32>& a) -> u32 {
    const WNDCLASSA w = guest_read<WNDCLASSA>(a[0]);
    classes.push_back("RegisterClassA(" + hex(w.style) + "," + hex(w.lpfnWndProc) + "," +
                      guest_str(w.lpszClassName) + "," + hex(w.lpszMenuName) + "," + hex(w.hbrBackground) +
                      ")\n");
    return 0xC000 + static_cast<u32>(classes.size());
  });
  d.watch("LoadStringA", 4);
  // The flag as the message loop finds it.
  static u32 active_at_loop = 0;
  d.replace("GetMessageA", 4, [](const std::vector<u32>&) {
    active_at_loop = game_active;
    return 0u;
  });
  d.replace("ExitProcess", 1, [&d](const std::vector<u32>& a) -> u32 {
    std::string out;
    size_t next_class = 0;
    for (const shim_call& c : d.calls()) {
      if (c.name == "LoadStringA") {
        out += "LoadStringA(" + std::to_string(c.args[1]) + ")\n";
      } else if (c.name == "RegisterClassA") {
        out += classes[next_class++];
      } else if (c.name == "timeSetEvent" || c.name == "CreateThread" || c.name == "PostMessageA" ||
                 c.name == "CreateWindowExA" || c.name == "GetMessageA" || c.name == "ExitProcess" ||
                 c.name == "DeleteMenu" || c.name == "timeBeginPeriod") {
        out += describe(c) + "\n";
      }
    }
    out += "game_active=" + std::to_string(active_at_loop) + "\n";
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    _exit(static_cast<int>(a[0]));
  });
  app_main(0x400000, 0, 0, 10);
  std::abort();
}

std::string expected_run(bool with_fullscreen_post) {
  std::string s;
  for (u32 id : {1, 2, 3, 6, 12, 17, 19, 36, 38, 39, 40, 43, 7, 8, 9, 10, 11, 13})
    s += "LoadStringA(" + std::to_string(id) + ")\n";
  s += "RegisterClassA(1023," + hex(routine_address::app_aux_window_proc) + ",TovAux,0,DB00004)\n";
  s += "RegisterClassA(1023," + hex(routine_address::app_window_proc) + ",TovMainClass,65,DB00004)\n";
  s += "CreateWindowExA(0,487CE0,487C60,CF0000,A0,78,140,E0,0,0,400000,0)\n";
  for (const char* id : {"9C4E", "9C4B", "9C45", "9C43", "9C47"})
    s += "DeleteMenu(1D0001," + std::string(id) + ",0)\n";
  for (u32 id :
       {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 41, 42})  // the UI string pool
    s += "LoadStringA(" + std::to_string(id) + ")\n";
  s += "timeBeginPeriod(11)\n";
  s += "timeSetEvent(11,11," + hex(routine_address::timer_tick) + ",0,1)\n";
  s += "CreateThread(0,0," + hex(routine_address::app_game_thread) + ",0,0,48776C)\n";
  s += "CreateThread(0,0," + hex(routine_address::stream_thread) + ",0,0,4879F0)\n";
  s += "PostMessageA(10010,658,0,0)\n";
  if (with_fullscreen_post) s += "PostMessageA(10010,65A,0,0)\n";
  s += "GetMessageA(";  // the loop's first call follows the posts and the flag below
  return s;
}

TEST_F(AppMain, StartUpOrderFirstRun) {
  // First run: nothing stored, so the default full-screen flag (1) posts 0x65A too.
  const std::string head = expected_run(true);
  EXPECT_EXIT(run_entry_and_report(doubles_, true), testing::ExitedWithCode(0),
              regex_literal(head) + "[^\n]*\\)\nExitProcess\\(0\\)\ngame_active=1\n");
}

TEST_F(AppMain, WithoutFullScreenAtExitOnlyTheCursorIsPosted) {
  const std::string head = expected_run(false);
  EXPECT_EXIT(run_entry_and_report(doubles_, false), testing::ExitedWithCode(0), regex_literal(head));
}

TEST_F(AppMain, AnotherInstanceIsBroughtForwardAndNothingIsCreated) {
  constexpr u32 kEarlier = 0x10020;
  doubles_.answer("FindWindowA", 2, kEarlier);
  doubles_.replace("GetWindowPlacement", 2, [](const std::vector<u32>& a) {
    EXPECT_EQ(rd32(a[1]), 44u);
    wr32(a[1] + 8, 2);  // minimised
    return 1u;
  });
  EXPECT_EQ(app_main(0x400000, 0, text("J"), 10), 0u);
  EXPECT_EQ(
      doubles_.sequence({"FindWindowA", "GetWindowPlacement", "SetForegroundWindow", "ShowWindow",
                         "RegisterClassA", "CreateWindowExA", "CreateThread", "RegCreateKeyA"}),
      (std::vector<std::string>{"FindWindowA", "GetWindowPlacement", "SetForegroundWindow", "ShowWindow"}));
  const auto find = doubles_.calls_of("FindWindowA");
  ASSERT_EQ(find.size(), 1u);
  EXPECT_STREQ(guest_str(find[0].args[0]), "TovMainClass");
  EXPECT_STREQ(guest_str(find[0].args[1]), "Tov Test");
  EXPECT_EQ(doubles_.calls_of("ShowWindow")[0].args, (std::vector<u32>{kEarlier, 9}));
  EXPECT_EQ(game_start_param, 0u);  // the tail is read only after the instance check
}

TEST_F(AppMain, HelpFilePathHasExactlyOneBackslash) {
  for (const char* dir : {"C:\\GAMES\\TOV", "C:\\"}) {
    doubles_.answer("FindWindowA", 2, 0x10020);  // stop right after the path is built
    doubles_.replace("GetCurrentDirectoryA", 2, [dir](const std::vector<u32>& a) {
      guest_copy_in(a[1], dir, std::strlen(dir) + 1);
      return static_cast<u32>(std::strlen(dir));
    });
    app_main(0x400000, 0, text(""), 10);
    EXPECT_EQ(std::string(guest_str(help_file_path.addr)),
              std::string(dir) + (dir[3] ? "\\" : "") + "TOV.HLP");
  }
}

TEST_F(AppMain, TailStartingWithJSetsTheStartParameter) {
  // Stop the run at the first window call after the tail step.
  doubles_.replace("RegisterClassA", 1, [](const std::vector<u32>&) -> u32 {
    std::fprintf(stderr, "start_param=%u\n", game_start_param.get());
    std::fflush(stderr);
    _exit(0);
  });
  EXPECT_EXIT(app_main(0x400000, 0, text("Jump"), 10), testing::ExitedWithCode(0), "start_param=1\n");
  EXPECT_EXIT(app_main(0x400000, 0, text("jump"), 10), testing::ExitedWithCode(0), "start_param=0\n");
}

}  // namespace

namespace {

TEST_F(AppMain, MessageLoopHandlesAltKeysByDisplayState) {
  struct loop_case {
    u32 message;
    u32 switching, mode;
    bool dispatched, paused;
  };
  const loop_case cases[] = {
      {0x104, 1, 2, false, false},  // Alt during a display switch: dropped
      {0x105, 1, 0, false, false},
      {0x104, 0, 2, true, true},  // Alt in display mode 2: pause first, then dispatch
      {0x105, 0, 2, true, false},
      {0x104, 0, 1, true, false},
      {0x100, 1, 2, true, false},  // other keys are not looked at
  };
  const u32 msg = scratch(sizeof(MSG));
  for (const loop_case& c : cases) {
    doubles_.replace("GetMessageA", 4, [&](const std::vector<u32>& a) {
      guest_rec<MSG>(a[0])->message = c.message;
      return 1u;
    });
    doubles_.clear();
    display_switching = c.switching;
    display_mode = c.mode;
    game_active = 1;
    movie_window = 0x10030;  // a pause then only clears the flag
    EXPECT_EQ(app_message_step(msg), 1u);
    EXPECT_EQ(doubles_.calls_of("DispatchMessageA").size(), c.dispatched ? 1u : 0u) << std::hex << c.message;
    EXPECT_EQ(game_active, c.paused ? 0u : 1u) << std::hex << c.message;
    EXPECT_EQ(doubles_.calls_of("TranslateMessage").size(), 1u);
  }
  doubles_.answer("GetMessageA", 4, 0);
  EXPECT_EQ(app_message_step(msg), 0u);  // WM_QUIT ends the loop
  doubles_.answer("GetMessageA", 4, 0xFFFFFFFFu);
  EXPECT_EQ(app_message_step(msg), 1u);  // -1 goes on
}

}  // namespace

namespace {

TEST_F(AppMain, JoystickStepAndTheStartParameter) {
  struct joystick_case {
    bool joystick;
    const char* tail;
    const char* expect;
  };
  // A stored setting of -1 ("none") shows whether the step kept it or forced it.
  const joystick_case cases[] = {
      {false, "J", "present=0 id=-1\n"},
      {true, "", "present=1 id=-1 half=7FFF,3FFF dead=3332,1999\n"},
      {true, "J", "present=1 id=0 half=7FFF,3FFF dead=3332,1999\n"},
  };
  for (const joystick_case& c : cases) {
    doubles_.replace("RegQueryValueExA", 6, [](const std::vector<u32>& a) -> u32 {
      if (std::strcmp(guest_str(a[1]), "Joy") != 0) return 2;
      wr32(a[3], 4);
      wr32(a[4], 0xFFFFFFFFu);
      wr32(a[5], 4);
      return 0;
    });
    doubles_.answer("joyGetNumDevs", 0, c.joystick ? 1 : 0);
    doubles_.replace("joyGetDevCapsA", 3, [](const std::vector<u32>& a) {
      JOYCAPSA* caps = guest_rec<JOYCAPSA>(a[1]);
      caps->wXmin = 1;
      caps->wXmax = 0xFFFF;
      caps->wYmin = 0x1000;
      caps->wYmax = 0x8FFF;
      return 0u;
    });
    doubles_.answer("joyGetPos", 2, 0);
    // The timer step follows the joystick step: report there and stop.
    doubles_.replace("timeBeginPeriod", 1, [](const std::vector<u32>&) -> u32 {
      if (joystick_present)
        std::fprintf(stderr, "present=1 id=%d half=%X,%X dead=%X,%X\n", static_cast<i32>(rd32(0x455018)),
                     joystick_half_range_x.get(), joystick_half_range_y.get(), joystick_dead_zone_x.get(),
                     joystick_dead_zone_y.get());
      else
        std::fprintf(stderr, "present=0 id=%d\n", static_cast<i32>(rd32(0x455018)));
      std::fflush(stderr);
      _exit(0);
    });
    EXPECT_EXIT(app_main(0x400000, 0, text(c.tail), 10), testing::ExitedWithCode(0), regex_literal(c.expect))
        << c.tail;
  }
}

}  // namespace
