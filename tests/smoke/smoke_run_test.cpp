// The whole program end to end on a game-shaped executable built by a real toolchain, with the
// data folder of the road written by tests/smoke/road_data.py: start-up checks the image against
// this build's supported digest, the game boots into its title level and plays its frames, and
// the smoke deadline prints the scene and verdict lines, saves the screenshot and exits 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/pe_build.h"
#include "frontend/identity.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"
#include "smoke/road_image.h"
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

// The title controller's handlers, at places of the image's own code that no routine of the
// project has: the smoke program is built with tests/smoke/routine_addresses.txt, which names
// them; the stand-ins' program is built without it.
constexpr u32 kTitleInit = 0x41C100, kTitleStep = 0x41C110;

// The colours ImageMagick counts in a picture, or in a crop of it ("WxH+X+Y"); 0 when it fails.
[[maybe_unused]] int colours_in(const std::string& picture, const std::string& crop = "") {
  std::vector<std::string> args = {find_tool("convert"), picture};
  if (!crop.empty()) args.insert(args.end(), {"-crop", crop});
  args.insert(args.end(), {"-format", "%k", "info:"});
  const auto r = run_process(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? std::atoi(r.out.c_str()) : 0;
}

// The road's image with the title controller's handlers at those places.
game_test::game_image_spec road_image() {
  game_test::game_image_spec s = smoke_road::smoke_image();
  const u32 title = smoke_road::kActorTypeTable + smoke_road::kTypeEntryBytes * smoke_road::kTypeTitle;
  s.words[title] = kTitleInit;
  s.words[title + 4] = kTitleStep;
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
    std::string error;
    const std::string exe = smoke_road::write_road_folder(folder, road_image(), &error);
    ASSERT_FALSE(exe.empty()) << error;
    g_smoke_digest = file_sha256_hex(exe);
    setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("TOV_TEST_SMOKE_DIR");
    GuestTest::TearDown();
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

#if TOV_SMOKE_STAND_INS
// Built without the routine-address file: the title controller's handlers have only their
// stand-ins, which --check lists, and the run stops at the first transfer to the image's address
// with a line naming the address and the type table's slot it was read from.
TEST_F(SmokeRun, WithoutTheTrueAddressesCheckListsTheTitleAndTheRunStopsAtItsController) {
  EXPECT_EXIT(run({"--check", "--data", folder}), testing::ExitedWithCode(0),
              "\\[tov\\]   title: 2\n\\[tov\\]     menu_title_init menu_title_step\n");
  EXPECT_DEATH(
      run({"--data", folder, "--headless", "--skip-movies", "--smoke-seconds", "5"}),
      "\\[tov\\] unresolved guest transfer 0x[0-9A-F]{8} -> 0x0041C100, read from the notify word of "
      "actor 0x[0-9A-F]{8} \\(type 1\\)\n");
}
#else
TEST_F(SmokeRun, TheTitleControllersTrueAddressesComeFromTheRoutineAddressFile) {
  EXPECT_EQ(recomp_true_address(routine_address::menu_title_init), kTitleInit);
  EXPECT_EQ(recomp_true_address(routine_address::menu_title_step), kTitleStep);
  EXPECT_EQ(recomp_lookup(kTitleStep), recomp_lookup(routine_address::menu_title_step));
  EXPECT_EXIT(run({"--check", "--data", folder}), testing::ExitedWithCode(0),
              "\\[tov\\] 62 routines reached from the executable's data have only a stand-in\n"
              "\\[tov\\]   HUD: 3\n");
}

// Without a desktop the default render size is 320x240, which the run plays from its first frame.
// The title's logo rises, its picture slides in and its first item waves: the picture changes and
// the verdict passes at the deadline.
TEST_F(SmokeRun, TheGameBootsPlaysItsTitleLevelUntilTheSmokeDeadline) {
  const std::string shot = folder + "/shot.bmp";
  EXPECT_EXIT(
      run({"--data", folder, "--headless", "--skip-movies", "--smoke-seconds", "5", "--screenshot", shot}),
      testing::ExitedWithCode(0),
      "\\[host\\] TOV.exe booted(.*\n)*"
      "\\[renderer\\] level viewport 320x240 \\(one logical pixel per render pixel\\)\n(.*\n)*"
      "\\[smoke\\] scene=63 elapsed-ms=[0-9]+\n(.*\n)*"
      "\\[smoke\\] frames=[0-9]+ changes=[1-9][0-9]* checksum=[0-9A-F]{16}\n");
  // The title draws its logo, its picture and its three items: ImageMagick finds their colours,
  // and the first item's text in its row.
  EXPECT_GT(colours_in(shot), 1);
  EXPECT_GT(colours_in(shot, "120x14+108+148"), 1);
}

// The key script's road: the two opening movies, then X on the title opens the Video Deck menu, which the
// harness confirms (a new game); on the hub Right walks to the entrance of level 49 and X enters it; on level
// 49 Down walks to the entrance of level 3 and X enters it; in level 3 Right walks and X jumps, and the
// verdict passes as soon as the player has moved far enough across and up.
TEST_F(SmokeRun, VerifiedAutoplayPlaysTheRoadIntoLevel3AndPasses) {
  const std::string shot = folder + "/level3.bmp";
  EXPECT_EXIT(run({"--data", folder, "--headless", "--skip-movies", "--autoplay", "--verify-gameplay",
                   "--smoke-seconds", "120", "--screenshot", shot}),
              testing::ExitedWithCode(0),
              "\\[movie\\] opened OPEN.AVI \\(80x60\\)\n(.*\n)*"
              "\\[movie\\] opened LOGO.AVI \\(80x60\\)\n(.*\n)*"
              "\\[smoke\\] scene=63 elapsed-ms=[0-9]+\n(.*\n)*"
              "\\[saves\\] Video Deck menu opened\n(.*\n)*"
              "\\[smoke\\] scene=55 elapsed-ms=[0-9]+\n(.*\n)*"
              "\\[smoke\\] scene=49 elapsed-ms=[0-9]+\n(.*\n)*"
              "\\[smoke\\] scene=3 elapsed-ms=[0-9]+\n(.*\n)*"
              "\\[smoke\\] first-graveyard=PASS level-index=3 frames=[0-9]+ changes=[0-9]+\n");
  // The level's floor, the player and the HUD: more than one colour.
  EXPECT_GT(colours_in(shot), 1);
}

#endif

}  // namespace
