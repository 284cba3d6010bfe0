// The game's entry against recorder doubles: the order of its calls, what it registers and
// creates, the start-up posts, and the single-instance path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "game/flow/flow.h"
#include "game/platform/app.h"
#include "game/routine_addresses.h"
#include "game_fixture.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;
using tov_test::game_image;
using tov_test::shim_call;
using tov_test::virtual_clock;

std::string hex(u32 v) {
  char s[16];
  std::snprintf(s, sizeof s, "%X", v);
  return s;
}

std::string describe(const shim_call& c) {
  std::string s = c.name + "(";
  for (size_t i = 0; i < c.args.size(); ++i) s += (i ? "," : "") + hex(c.args[i]);
  return s + ")";
}

// A regular expression matching the text literally.
std::string literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    if (std::strchr(".[]{}()\\*+?|^$", c)) re += '\\';
    re += c;
  }
  return re;
}

class AppMain : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    fill_game_image(*img_);
    window_doubles(doubles_);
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
  d.answer("GetMessageA", 4, 0);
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
    out += "game_active=" + std::to_string(game_active.get()) + "\n";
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
              literal(head) + "[^\n]*\\)\nExitProcess\\(0\\)\ngame_active=1\n");
}

TEST_F(AppMain, WithoutFullScreenAtExitOnlyTheCursorIsPosted) {
  const std::string head = expected_run(false);
  EXPECT_EXIT(run_entry_and_report(doubles_, false), testing::ExitedWithCode(0), literal(head));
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
