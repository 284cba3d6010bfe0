// The whole program end to end on a game-shaped executable built by a real toolchain, with a data
// folder of level bundles written by tests/flow/make_level.py: start-up checks the image against
// this build's supported digest, the game boots into its title level and plays its frames, and
// the smoke deadline prints the scene and verdict lines, saves the screenshot and exits 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/pe_build.h"
#include "frontend/identity.h"
#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/game_fixture.h"
#include "game/game_image_build.h"
#include "game/platform/files.h"
#include "game/platform/pad.h"
#include "game/platform/sound.h"
#include "graphics/game_words.h"
#include "support/guest.h"
#include "support/process.h"

std::string g_smoke_digest;

// This program's build supports the image the test builds.
const tov_release& tov_release_values() {
  static tov_release r;
  r = {g_smoke_digest.c_str(), nullptr, 0};
  return r;
}

namespace {

using namespace tov_test;

constexpr u32 kLevelRecord = 0x4A3E00;  // free words of the data section
constexpr u32 kNumberedSource = 0x4A3F10;
constexpr u32 kTrueReader = 0x40F2C0;  // the live pad reader's place in the image's code

// The image: the entry's texts and tables, the data file names, the loader's pool, the title
// level's bundle (the resident one), the pad tables and the window procedure's jump tables.
game_test::game_image_spec smoke_image() {
  game_test::game_image_spec s;
  s.strings = {{1, "Tov Game"}, {2, "TovGameClass"}, {3, "TOV.HLP"}, {17, "no graphics"}};
  s.texts = {{0x454F9C, "TovAux"},
             {0x455990, "%d.%d"},
             {0x455058, "Control Panel\\Desktop"},
             {0x45503C, "ScreenSaveActive"},
             {0x455020, "PowerOff"},
             {effect_bank_name, "TOV.SFX"},
             {resident_file_name, "LEVEL.RES"},
             {numbered_file_format, "%d.BUN"}};
  for (const auto& v : game_test::kValueNames) s.texts[v.addr] = v.text;
  for (u32 i = 0; i < kKeyBindings; ++i) s.texts[key_binding_at(i) + 28] = game_test::binding_name(i);
  const u32 keys[] = {0x403F73, 0x403F85, 0x4041DF, 0x403F94, 0x403F94, 0x4041DF};
  for (u32 i = 0; i < 6; ++i) s.code_words[window_proc_key_table + 4 * i] = keys[i];
  const u32 privates[] = {0x4040D6, 0x4040FB, 0x40411B, 0x404133};
  for (u32 i = 0; i < 4; ++i) s.code_words[window_proc_private_table + 4 * i] = privates[i];
  s.words[numbered_files_source.addr] = kNumberedSource;
  s.words[level_record.addr] = kLevelRecord;
  s.words[pool_total_bytes.addr] = 16 * kBlockBytes;
  s.words[pool_first_bytes.addr] = kBlockBytes + 100;
  s.words[level_attr + kLevelAttrBytes * kTitleLevel] = kResidentBundle << 16;  // byte 2: the bundle
  s.words[pad_reader_table] = kTrueReader;
  for (u32 i = 0; i < 15; ++i) s.words[pad_mask_table + 4 * i] = 1u << i;
  s.words[pad_mask_table + 60] = 0xFFFFFFFFu;
  return s;
}

class SmokeRun : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs the body again: it works in the parent's folder.
    if (!std::getenv("TOV_TEST_SMOKE_DIR")) setenv("TOV_TEST_SMOKE_DIR", dir_.path.c_str(), 1);
    folder = std::getenv("TOV_TEST_SMOKE_DIR");
    const std::string exe = game_test::build_game_image(folder, smoke_image());
    ASSERT_FALSE(exe.empty());
    g_smoke_digest = file_sha256_hex(exe);
    const std::string make = "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/flow/make_level.py " + folder;
    ASSERT_EQ(std::system((make + " >/dev/null").c_str()), 0);
    // The title level's bundle, the player's sprite set (numbered file 2) and a text screen (3).
    for (const auto& [from, to] :
         {std::pair{"small_1x1.bundle", "LEVEL.RES"}, std::pair{"player_set.item", "2.BUN"},
          std::pair{"text_screen.bundle", "3.BUN"}})
      std::filesystem::copy_file(folder + "/" + from, folder + "/" + to,
                                 std::filesystem::copy_options::overwrite_existing);
    write(folder + "/TOV.SFX", std::string(64, '\x80'));
    write(folder + "/1.BUN", std::string(16, '\0'));  // the font: too short, so text draws nothing
    setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("TOV_TEST_SMOKE_DIR");
    GuestTest::TearDown();
  }
  static void write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  [[noreturn]] void run(std::vector<std::string> args) {
    args.insert(args.begin(), "tov");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    g_startup = tov_startup_settings{};
    std::exit(tov_main(static_cast<int>(args.size()), argv.data()));
  }
  temp_dir dir_;
  std::string folder;
};

// Without a desktop the default render size is 320x240, which the run plays from its first frame.
// The title level of the fixture has no graphics of its own: every frame is the black backdrop,
// so the harness sees no change and its verdict is a fail, after the screenshot is taken.
TEST_F(SmokeRun, TheGameBootsPlaysItsTitleLevelUntilTheSmokeDeadline) {
  const std::string shot = folder + "/shot.bmp";
  EXPECT_EXIT(
      run({"--data", folder, "--headless", "--skip-movies", "--smoke-seconds", "5", "--screenshot", shot}),
      testing::ExitedWithCode(3),
      "\\[host\\] TOV.exe booted(.*\n)*"
      "\\[renderer\\] level viewport 320x240 \\(one logical pixel per render pixel\\)\n(.*\n)*"
      "\\[smoke\\] scene=63 elapsed-ms=[0-9]+\n(.*\n)*"
      "\\[smoke\\] frames=[1-9][0-9]* changes=0 checksum=[0-9A-F]{16}\n");
  // The black backdrop is ImageMagick's reference picture.
  const std::string want = folder + "/want.bmp";
  const auto made = run_process({find_tool("convert"), "-size", "320x240", "xc:black", want});
  ASSERT_EQ(made.status, 0) << made.err;
  const auto r = run_process({find_tool("compare"), "-metric", "AE", shot, want, "null:"});
  EXPECT_EQ(r.err, "0");
}

TEST_F(SmokeRun, VerifiedAutoplayWaitsForTheGameToReachItsLevels) {
  GTEST_SKIP() << "--autoplay --verify-gameplay and the deck-menu confirmation need the title menu and the "
                  "first gameplay level, which the fixture's data does not reach yet";
}

}  // namespace
