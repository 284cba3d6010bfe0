// A game-shaped executable built by a real toolchain boots end to end: the start-up routine at
// its entry address hands the module handle and the command tail to the game's entry, which
// reads its texts from the image's string table, and the process ends through exit.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game_fixture.h"
#include "game_image_build.h"
#include "runtime/kernel32_strings.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"

namespace {

using namespace game_test;

class BootGame : public tov_test::GameTest {};

game_image_spec game_spec() {
  game_image_spec s;
  s.strings = {{1, "Tov Game"}, {2, "TovGameClass"}, {3, "TOV.HLP"}, {17, "no graphics"}};
  s.texts = {{0x454F9C, "TovAux"},
             {0x454FD0, "Jfixture"},
             {0x455990, "%d.%d"},
             {0x455058, "Control Panel\\Desktop"},
             {0x45503C, "ScreenSaveActive"},
             {0x455020, "PowerOff"}};
  for (const value_name& v : kValueNames) s.texts[v.addr] = v.text;
  for (u32 i = 0; i < kKeyBindings; ++i) s.texts[key_binding_at(i) + 28] = binding_name(i);
  return s;
}

TEST_F(BootGame, EntryRunsTheStartUpRoutineIntoTheGameAndExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tov_test::temp_dir dir;
  const std::string exe = build_game_image(dir.path, game_spec());
  ASSERT_FALSE(exe.empty());
  shim_doubles doubles;
  window_doubles(doubles);
  effect_bank_doubles(doubles);
  tov_test::virtual_clock clock(doubles);
  doubles.replace("FindWindowA", 2, [](const std::vector<u32>& a) {
    std::fprintf(stderr, "FindWindowA %s / %s\n", guest_str(a[0]), guest_str(a[1]));
    return 0u;
  });
  doubles.replace("GetMessageA", 4, [](const std::vector<u32>&) {
    std::fprintf(stderr, "loop: instance=%X start_param=%u game_active=%u\n", app_instance.get(),
                 game_start_param.get(), game_active.get());
    return 0u;  // WM_QUIT at once
  });
  EXPECT_EXIT(
      {
        ASSERT_EQ(recomp_host_boot_permissive(exe.c_str()), 0);
        static char line[128];
        std::snprintf(line, sizeof line, "TOV.exe %s", guest_str(0x454FD0));
        hle_set_command_line(line);
        recomp_host_run();
      },
      testing::ExitedWithCode(0),
      "FindWindowA TovGameClass / Tov Game\n(.*\n)*loop: instance=400000 start_param=1 game_active=1\n");
}

}  // namespace
