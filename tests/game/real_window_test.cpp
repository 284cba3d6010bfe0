// The game's entry on the real emulated window system, timer and threads: only what later
// work builds (platform shims, menus, cursors, wsprintfA) is doubled. The window is closed
// from the pump once the loop idles; the quit is confirmed and the run ends with status 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/app/app.h"
#include "game/platform/app_words.h"
#include "game/platform/movie.h"
#include "game_fixture.h"
#include "game_image_build.h"
#include "hle/user32/user32.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_thread.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "runtime/win32_constants.h"

namespace {

using namespace game_test;

class RealWindow : public tov_test::GameTest {};

// Once the game thread has asked for its opening movie, the window is closed; the close ends
// the movie's wait and the game thread.
void close_when_idle() {
  static bool posted = false;
  // The sound-stream thread runs until the shutdown asks it to stop.
  if (!posted && main_window != 0 && movie_pending != 0) {
    posted = true;
    hle_post_message(main_window, WM_CLOSE, 0, 0);
  }
}

TEST_F(RealWindow, ClosingTheWindowEndsTheRunWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tov_test::temp_dir dir;
  game_image_spec spec;
  spec.strings = {{1, "Tov Game"}, {2, "TovGameClass"}, {3, "TOV.HLP"}};
  spec.texts = {{0x454F9C, "TovAux"}, {0x454FD0, "-fixture"}, {0x455990, "%d.%d"}};
  dir.write("TOV.SFX", std::string(64, '\x80'));  // the effect bank, read at start
  for (const value_name& v : kValueNames) spec.texts[v.addr] = v.text;
  for (u32 i = 0; i < kKeyBindings; ++i) spec.texts[key_binding_at(i) + 28] = binding_name(i);
  // The window procedure's two jump tables hold code addresses of its labels.
  const u32 keys[] = {0x403F73, 0x403F85, 0x4041DF, 0x403F94, 0x403F94, 0x4041DF};
  for (u32 i = 0; i < 6; ++i) spec.code_words[window_proc_key_table + 4 * i] = keys[i];
  const u32 privates[] = {0x4040D6, 0x4040FB, 0x40411B, 0x404133};
  for (u32 i = 0; i < 4; ++i) spec.code_words[window_proc_private_table + 4 * i] = privates[i];
  const std::string exe = build_game_image(dir.path, spec);
  ASSERT_FALSE(exe.empty());

  shim_doubles later;  // functions of later work only
  // The platform shims.
  later.answer("SystemParametersInfoA", 4, 1);
  later.answer("RegFlushKey", 1, 0);
  later.answer("GetWindowPlacement", 2, 0);
  later.answer("SetWindowPlacement", 2, 1);
  later.answer("IsIconic", 1, 0);
  later.answer("SetMapMode", 2, 1);
  later.answer("GdiFlush", 0, 1);
  later.answer("SetStretchBltMode", 2, 3);
  later.answer("sndPlaySoundA", 2, 1);
  later.answer("TerminateThread", 2, 1);
  later.answer("LoadCursorA", 2, 0x1C000002);
  later.answer("SetCursor", 1, 0);
  later.answer("GetMenu", 1, 0);
  later.answer("DeleteMenu", 3, 0);
  later.answer("SetMenu", 2, 1);
  later.answer("CheckMenuItem", 3, 0);
  later.answer("EnableMenuItem", 3, 0);
  later.answer("ShowCursor", 1, 0);
  later.answer("joyGetNumDevs", 0, 0);
  later.answer("joyGetDevCapsA", 3, 167);
  later.answer("joyGetPos", 2, 167);
  later.replace_cdecl("wsprintfA", 2, format_double);
  later.answer("mciSendCommandA", 4, 0);  // the opening movie plays until the close
  effect_bank_doubles(later);
  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir.path);  // the game folder, as start-up enters it
        ASSERT_EQ(recomp_host_boot_permissive(exe.c_str()), 0);
        guest_copy_in(0x4514F8, "TOV.SFX", 8);  // the bank's name, below the fixture's data
        static char line[128] = "TOV.exe -fixture";
        hle_set_command_line(line);
        hle_set_pump_hook(close_when_idle);
        recomp_host_run();
      },
      testing::ExitedWithCode(0), "\\[MessageBox\\](.*\n)*\\[win32hle\\] ExitProcess\\(0\\)");
}

}  // namespace
