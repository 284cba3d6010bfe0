// The whole program end to end on a game-shaped executable built by a real toolchain, with the
// data folder of the road written by tests/smoke/road_data.py: start-up checks the image against
// this build's supported digest, the game boots into its title level and plays its frames, and
// the smoke deadline prints the scene and verdict lines, saves the screenshot and exits 0. Along
// the road, the pictures at its points and the player's path down from its jump in level 3 equal
// their references in tests/smoke/references (after an intended change, TOV_SMOKE_RECORD=1
// records them again), and the player lands on level 3's floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/pe_build.h"
#include "frontend/identity.h"
#include "game/movement/movement.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"
#include "smoke/road_image.h"
#include "smoke/road_watch.h"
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
// them; the stand-ins' program is built without it. The file also names the case body that the
// image's camera modes take their orientation by (by facing).
constexpr u32 kTitleInit = 0x41C100, kTitleStep = 0x41C110;
constexpr u32 kOrientationByFacing = 0x420800;

// Whether each pattern matches a whole line of `log`, in the order given.
[[maybe_unused]] testing::AssertionResult lines_in_order(const std::string& log,
                                                         const std::vector<std::string>& patterns) {
  std::istringstream in(log);
  std::string line;
  size_t next = 0;
  while (next < patterns.size() && std::getline(in, line))
    if (std::regex_match(line, std::regex(patterns[next]))) ++next;
  if (next == patterns.size()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no line '" << patterns[next] << "' in its place in:\n" << log;
}

// The colours ImageMagick counts in a picture, or in a crop of it ("WxH+X+Y"); 0 when it fails.
[[maybe_unused]] int colours_in(const std::string& picture, const std::string& crop = "") {
  std::vector<std::string> args = {find_tool("convert"), picture};
  if (!crop.empty()) args.insert(args.end(), {"-crop", crop});
  args.insert(args.end(), {"-format", "%k", "info:"});
  const auto r = run_process(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? std::atoi(r.out.c_str()) : 0;
}

// Where the road's references are, and whether this run records them instead of comparing.
const std::string kReferences = std::string(TOV_SOURCE_DIR) + "/tests/smoke/references";
bool recording() {
  const char* v = std::getenv("TOV_SMOKE_RECORD");
  return v && v[0] && std::string(v) != "0";
}
const std::string kRecordAgain = std::string("TOV_SMOKE_RECORD=1 ") + TOV_TEST_BINARY_DIR +
                                 "/tov_tests_smoke --gtest_filter='SmokeRun.VerifiedAutoplay*'";

// Recording: `seen` becomes the reference `want` (a picture through ImageMagick, as PNG). Else
// false when there is no reference, which fails naming `what`.
bool record_or_find(const std::string& what, const std::string& seen, const std::string& want, bool picture) {
  if (recording()) {
    std::filesystem::create_directories(kReferences);
    if (picture) {
      const auto r = run_process({find_tool("convert"), seen, "-strip", "png24:" + want});
      EXPECT_EQ(r.status, 0) << r.err;
    } else {
      std::filesystem::copy_file(seen, want, std::filesystem::copy_options::overwrite_existing);
    }
    std::fprintf(stderr, "[road] recorded %s\n", want.c_str());
    return false;
  }
  if (std::filesystem::exists(want)) return true;
  ADD_FAILURE() << what << " has no reference " << want << "; record it with: " << kRecordAgain;
  return false;
}

// Each point's picture, as the watch saved it in `seen`, against its reference: ImageMagick counts
// the pixels they differ in. A differing picture is kept beside the build for review.
[[maybe_unused]] void judge_pictures(const std::string& seen) {
  for (const smoke_road::road_point& p : smoke_road::road_points()) {
    const std::string got = seen + "/" + p.name + ".bmp", want = kReferences + "/" + p.name + ".png";
    const std::string where =
        std::string("the road's point '") + p.name + "' (level " + std::to_string(p.level) +
        (p.frame == smoke_road::kAtVerdict ? ", at the verdict)"
                                           : ", frame " + std::to_string(p.frame) + ")");
    if (!std::filesystem::exists(got)) {
      ADD_FAILURE() << where << " was never reached";
      continue;
    }
    if (!record_or_find(where, got, want, true)) continue;
    const auto r = run_process({find_tool("compare"), "-metric", "AE", got, want, "null:"});
    if (r.status == 0 && r.err == "0") continue;
    const std::string kept = std::string(TOV_TEST_BINARY_DIR) + "/smoke_seen_" + p.name + ".bmp";
    std::filesystem::copy_file(got, kept, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << where << ": the picture differs from " << want << " (ImageMagick: " << r.err
                  << " pixels differ); the picture seen is kept at " << kept
                  << ". After an intended change of the picture, re-record with: " << kRecordAgain;
  }
}

// The player's path from the verdict to the landing against its reference, naming the first frame
// that differs.
[[maybe_unused]] void judge_path(const std::string& seen) {
  const std::string got = seen + "/path.txt", want = kReferences + "/level3_landing_path.txt";
  const std::string what = "the player's path in level 3 from the verdict to the landing";
  if (!std::filesystem::exists(got)) {
    ADD_FAILURE() << what << " was not watched";
    return;
  }
  if (!record_or_find(what, got, want, false)) return;
  std::istringstream a(read_file(got)), b(read_file(want));
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool more_seen = static_cast<bool>(std::getline(a, x)),
               more_want = static_cast<bool>(std::getline(b, y));
    if (!more_seen && !more_want) return;
    if (more_seen && more_want && x == y) continue;
    if (!more_seen) x = "(its end)";
    if (!more_want) y = "(its end)";
    ADD_FAILURE() << what << " differs from " << want << " at its line " << line << ": seen '" << x
                  << "', reference '" << y << "'. After an intended change, re-record with: " << kRecordAgain;
    return;
  }
}

// The road's image with the title controller's handlers at those places.
game_test::game_image_spec road_image() {
  game_test::game_image_spec s = smoke_road::smoke_image();
  const u32 title = smoke_road::kActorTypeTable + smoke_road::kTypeEntryBytes * smoke_road::kTypeTitle;
  s.words[title] = kTitleInit;
  s.words[title + 4] = kTitleStep;
  for (u32 m = 0; m < 6; ++m) s.code_words[orientation_mode_table + 4 * m] = kOrientationByFacing;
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
  EXPECT_EXIT(
      run({"--check", "--data", folder}), testing::ExitedWithCode(0),
      "\\[tov\\]   title: 2\n\\[tov\\]     menu_title_init menu_title_step\n(.*\n)*"
      "\\[tov\\]   orientation_mode_table \\(6 words at 0x00420750\\): 0 of 3 cases known; a word no case "
      "names: the camera mode answers 6\n"
      "\\[tov\\]     orientation_facing 0x\\?{8}\n\\[tov\\]     orientation_index16 0x\\?{8}\n"
      "\\[tov\\]     orientation_quadrant 0x\\?{8}\n"
      "\\[tov\\]     table words naming no known case: 0x00420800\n");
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
  EXPECT_EXIT(
      run({"--check", "--data", folder}), testing::ExitedWithCode(0),
      "\\[tov\\] 62 routines reached from the executable's data have only a stand-in\n"
      "\\[tov\\]   HUD: 3\n(.*\n)*"
      "\\[tov\\]   orientation_mode_table \\(6 words at 0x00420750\\): 1 of 3 cases known; a word no case "
      "names: the camera mode answers 6\n"
      "\\[tov\\]     orientation_index16 0x\\?{8}\n\\[tov\\]     orientation_quadrant 0x\\?{8}\n"
      "\\[tov\\]   conveyor_case_table ");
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
// verdict passes as soon as the player has moved far enough across and up. The road's watch takes the
// picture at each of its points and holds the verdict back until the player has come down from the jump:
// each picture must equal its reference in tests/smoke/references, the player must stand on the floor
// again within a second of game frames, and its path down must be its reference's to the 16.16 unit.
// The camera modes' orientation case is the file's: no line says a case word is unknown.
TEST_F(SmokeRun, VerifiedAutoplayPlaysTheRoadIntoLevel3AndPasses) {
  const std::string shot = folder + "/level3.bmp", seen = folder + "/road", log = folder + "/road.log";
  std::filesystem::create_directories(seen);
  EXPECT_EXIT((std::freopen(log.c_str(), "w", stderr), smoke_road::road_watch_arm(seen),
               run({"--data", folder, "--headless", "--skip-movies", "--autoplay", "--verify-gameplay",
                    "--smoke-seconds", "120", "--screenshot", shot})),
              testing::ExitedWithCode(0), "");
  const std::string lines = read_file(log);
  EXPECT_TRUE(lines_in_order(
      lines, {"\\[movie\\] opened OPEN.AVI \\(80x60\\)", "\\[movie\\] opened LOGO.AVI \\(80x60\\)",
              "\\[smoke\\] scene=63 elapsed-ms=[0-9]+", "\\[saves\\] Video Deck menu opened",
              "\\[smoke\\] scene=55 elapsed-ms=[0-9]+", "\\[smoke\\] scene=49 elapsed-ms=[0-9]+",
              "\\[smoke\\] scene=3 elapsed-ms=[0-9]+",
              "\\[smoke\\] first-graveyard=PASS level-index=3 frames=[0-9]+ changes=[0-9]+"}));
  EXPECT_EQ(lines.find("is not a known"), std::string::npos) << lines;
  // The level's floor, the player and the HUD: more than one colour.
  EXPECT_GT(colours_in(shot), 1);
  judge_pictures(seen);
  judge_path(seen);
  const std::string landing = read_file(seen + "/landing.txt");
  EXPECT_EQ(landing.rfind("landed ", 0), 0u) << "level 3, after the jump: the player "
                                             << (landing.empty() ? "was not watched to the end\n" : landing);
}

#endif

}  // namespace
