// The menu commands through a fake command table, the auxiliary window, the external
// programs' command lines and the typed-word detector.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/settings.h"
#include "game/platform/ui_strings.h"
#include "game_fixture.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;
using tov_test::game_image;

constexpr u32 kOtherRoutine = 0x0E200000;  // a routine outside the command table's labels
u32 g_other_calls = 0;
u32 other_routine(u32, u32, u32 wparam, u32) {
  ++g_other_calls;
  return wparam;
}
RECOMP_STDCALL(kOtherRoutine, other_routine);

class Commands : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    // The command table: ids 40001.. get the actions in this order, the last one a transfer.
    const u32 actions[] = {0x4032C0, 0x4034E7, 0x4032D6, 0x403415,     0x4032F3, 0x403337, 0x4033BB,
                           0x403424, 0x403484, 0x403493, 0x4034A2,     0x403433, 0x40344D, 0x40346D,
                           0x403521, 0x403521, 0x403521, 0x403521,     0x4034B1, 0x4034CE, 0x4034DD,
                           0x403521, 0x403521, 0x403521, kOtherRoutine};
    for (u32 i = 0; i < 25; ++i) img_->u32_at(menu_command_table + 4 * i, actions[i]);
    img_->str(aux_class_name, "TovAux");
    img_->install();
    window_doubles(doubles_);
    doubles_.answer("CheckMenuItem", 3, 0);
    doubles_.answer("CreateWindowExA", 12, 0x10090);
    doubles_.answer("GetDC", 1, 0x0D100009);
    main_window = kWindow;
    main_menu = kMenu;
    game_mode = 0;
  }
  u32 command(u32 id) { return app_menu_command(kWindow, 0x111, id, 0); }
  std::vector<u32> checks(u32 item) {
    std::vector<u32> out;
    for (const auto& c : doubles_.calls_of("CheckMenuItem"))
      if (c.args[1] == item) out.push_back(c.args[2]);
    return out;
  }
  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
};

TEST_F(Commands, ActionsOfTheTable) {
  for (u32 id : {40000u, 40026u, 0xFFFFu}) {
    command(id);
    EXPECT_TRUE(doubles_.calls().empty()) << id;
  }
  command(40001);
  ASSERT_EQ(doubles_.calls_of("PostMessageA").size(), 1u);
  EXPECT_EQ(doubles_.calls_of("PostMessageA")[0].args[1], 16u);  // WM_CLOSE

  // Debug text twice: back off and unmarked; an accelerator's high word changes nothing.
  command(40005);
  EXPECT_EQ(debug_print_enabled.get(), 1u);
  command((1u << 16) | 40005);
  EXPECT_EQ(debug_print_enabled.get(), 0u);
  EXPECT_EQ(checks(40005), (std::vector<u32>{8, 0}));

  // Frames-per-second text restarts the measurement on every toggle.
  fps_frame_count = 55;
  command(40007);
  EXPECT_EQ(fps_frame_count.get(), 0u);
  EXPECT_EQ(fps_display_enabled.get(), 1u);
  fps_frame_count = 9;
  command(40007);
  EXPECT_EQ(fps_frame_count.get(), 0u);
  EXPECT_EQ(fps_display_enabled.get(), 0u);

  // Help and the transfer to a routine the table names.
  doubles_.clear();
  command(40012);
  command(40013);
  command(40014);
  const auto help = doubles_.calls_of("WinHelpA");
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[0].args[2], 3u);
  EXPECT_EQ(help[1].args[2], 0x105u);
  EXPECT_EQ(help[1].args[3], 0x451778u);
  EXPECT_EQ(help[2].args[1], 0u);
  g_other_calls = 0;
  EXPECT_EQ(command(40025), 40025u);
  EXPECT_EQ(g_other_calls, 1u);
}

TEST_F(Commands, ReturnToTitleDuringADemoDoesNotAsk) {
  current_level = 5;
  demo_running = 1;
  command(40006);
  EXPECT_EQ(game_abort_request.get(), 1);
  EXPECT_TRUE(doubles_.calls_of("MessageBoxA").empty());
  game_abort_request = 0;
  current_level = 63;
  command(40006);
  EXPECT_EQ(game_abort_request.get(), 0);
}

TEST_F(Commands, AuxiliaryWindowComesAndGoesWithItsMark) {
  doubles_.replace("GetSystemMetrics", 1,
                   [](const std::vector<u32>& a) { return a[0] == 0 ? 1280u : 1024u; });
  command(40003);
  auto made = doubles_.calls_of("CreateWindowExA");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].args[3], 0xF0CF0000u);
  EXPECT_EQ(made[0].args[4], 128u);
  EXPECT_EQ(made[0].args[5], 384u);
  EXPECT_EQ(made[0].args[6], 1024u);  // AdjustWindowRect leaves the rectangle as it is
  EXPECT_EQ(aux_window.get(), 0x10090u);
  EXPECT_EQ(aux_window_shown.get(), 1u);
  // Closed by its own close box: unmarked, and the next command makes it again.
  EXPECT_EQ(app_aux_window_proc(0x10090, 16, 0, 0), 0u);
  EXPECT_EQ(aux_window_shown.get(), 0u);
  EXPECT_EQ(checks(40003), (std::vector<u32>{8, 0}));
  // A narrow screen puts the client area at the screen's left edge.
  window_border_width = 4;
  doubles_.replace("GetSystemMetrics", 1, [](const std::vector<u32>&) { return 800u; });
  command(40003);
  EXPECT_EQ(doubles_.calls_of("CreateWindowExA").back().args[4], static_cast<u32>(-4));

  // Its position snaps to 8 pixels and its size is held to the 1024x512 client area.
  const u32 pos = scratch(sizeof(WINDOWPOS));
  guest_rec<WINDOWPOS>(pos)->x = 133;
  EXPECT_EQ(app_aux_window_proc(0x10090, 70, 0, pos), 0u);
  EXPECT_EQ(guest_rec<WINDOWPOS>(pos)->x, 132);
  const u32 mm = scratch(sizeof(MINMAXINFO));
  EXPECT_EQ(app_aux_window_proc(0x10090, 36, 0, mm), 1u);
  EXPECT_EQ(guest_rec<MINMAXINFO>(mm)->ptMaxTrackSize.x, 1024);
  EXPECT_EQ(guest_rec<MINMAXINFO>(mm)->ptMaxSize.y, 512);
}

// --- external programs -----------------------------------------------------------------------

class Programs : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    img_->str(0x45177C, ".tov").str(0x451778, "").str(0x451764, "\\shell\\open\\command").str(0x451760, "%1");
    img_->str(0x45173C, "C:\\TOV\\README.TXT");
    doubles_.replace("RegOpenKeyA", 3, [this](const std::vector<u32>& a) -> u32 {
      const std::string key = guest_str(a[1]);
      if (!values_.count(key)) return 2;
      opened_ = key;
      wr32(a[2], 0x5000);
      return 0;
    });
    doubles_.replace("RegQueryValueExA", 6, [this](const std::vector<u32>& a) -> u32 {
      const std::string& v = values_[opened_];
      guest_copy_in(a[4], v.c_str(), v.size() + 1);
      return 0;
    });
    doubles_.answer("RegCloseKey", 1, 0);
    doubles_.replace("CreateProcessA", 10, [this](const std::vector<u32>& a) -> u32 {
      started_.push_back(guest_str(a[1]));
      return 0;  // refused, as the emulation does
    });
  }
  std::map<std::string, std::string> values_;
  std::string opened_;
  std::vector<std::string> started_;
};

TEST_F(Programs, CommandLinesFromTheAssociation) {
  struct row {
    const char* name;
    std::string tmpl;
    std::string line;  // empty: refused
  };
  const row rows[] = {
      {"placeholder once", "viewer.exe \"%1\"", "viewer.exe \"C:\\TOV\\README.TXT\""},
      {"placeholder twice: the first only", "v.exe %1 %1", "v.exe C:\\TOV\\README.TXT %1"},
      {"no placeholder: appended", "v.exe ", "v.exe C:\\TOV\\README.TXT"},
      {"too long for the buffer", "v.exe " + std::string(240, 'x') + " %1", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    values_ = {{".tov", "tovfile"}, {"tovfile\\shell\\open\\command", r.tmpl}};
    started_.clear();
    doubles_.clear();
    EXPECT_EQ(app_launch_associated(1), r.line.empty() ? 0u : 1u);
    EXPECT_TRUE(started_.empty()) << "a check starts nothing";
    EXPECT_EQ(app_launch_associated(0), 0u);  // the start is refused by the host
    if (r.line.empty()) {
      EXPECT_TRUE(started_.empty());
    } else {
      ASSERT_EQ(started_.size(), 1u);
      EXPECT_EQ(started_[0], r.line);
    }
    ASSERT_EQ(doubles_.calls_of("MessageBoxA").size(), 1u);
    EXPECT_EQ(doubles_.calls_of("MessageBoxA")[0].args[1], 0x487970u);
  }
  // No association: the check answers 0 without a box.
  values_.clear();
  doubles_.clear();
  EXPECT_EQ(app_launch_associated(1), 0u);
  EXPECT_TRUE(doubles_.calls_of("MessageBoxA").empty());
  // The fixed program's failure box has no owner.
  img_->str(0x45172C, "notepad.exe");
  app_launch_program();
  ASSERT_EQ(doubles_.calls_of("MessageBoxA").size(), 1u);
  EXPECT_EQ(doubles_.calls_of("MessageBoxA")[0].args[0], 0u);
  EXPECT_EQ(doubles_.calls_of("MessageBoxA")[0].args[1], 0x487520u);
}

// --- typed words -------------------------------------------------------------------------------

TEST_F(Commands, TypedWords) {
  // Words are stored last character first: "evil" is typed "live".
  const char* words[11] = {"evil", "dog", "", "", "", "", "", "", "", "", ""};
  for (u32 w = 0; w < 11; ++w) {
    const std::string s = words[w];
    img_->str(0x456000 + 16 * w, s).u32_at(typed_word_table + 4 * w, 0x456000 + 16 * w);
  }
  // Words 2-10 are empty and would always match: give them a character nobody types.
  for (u32 w = 2; w < 11; ++w) img_->str(0x456000 + 16 * w, "\x7f");
  auto type = [](const std::string& s) {
    for (char c : s) typed_word_feed(static_cast<u8>(c));
  };
  type("LIVE");
  EXPECT_EQ(typed_word.get(), 0);  // upper case is lowered first
  type("x");
  EXPECT_EQ(typed_word.get(), kNoTypedWord);
  type("liXve");
  EXPECT_EQ(typed_word.get(), kNoTypedWord);
  type("live");
  EXPECT_EQ(typed_word.get(), 0);
  type("god");
  EXPECT_EQ(typed_word.get(), 1);
  // An empty word matches at once; the highest number wins.
  img_->str(0x456000 + 16 * 10, "");
  type("q");
  EXPECT_EQ(typed_word.get(), 10);
}

}  // namespace
