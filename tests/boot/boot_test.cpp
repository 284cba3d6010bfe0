/*
 * Boots a freshly built executable image through the start-up sequence and checks the log lines
 * and exit status. The boot tests build an image in a temporary folder, record the digest of that
 * file in a global, and run the sequence in a child process whose stderr is matched. The digest
 * must be set after the last change to the image, because start-up compares the file with it. One
 * test boots permissively inside the test process, and the last two run the real program, which
 * has release values of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/pe_build.h"
#include "frontend/identity.h"
#include "game/platform/switch_cases.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "support/guest.h"
#include "support/process.h"

// This program accepts the executable whose digest the test sets here.
namespace {
std::string g_accepted_sha256;
}
// Start-up takes the accepted digest from here. The record is refilled on each call because the
// string it points into changes between builds; the pointer is good only until the next change.
const tov_release& tov_release_values() {
  static tov_release r;
  r = {g_accepted_sha256.c_str(), nullptr, 0};
  return r;
}

namespace {

using namespace tov_test;

std::string sha256sum(const std::string& path) {
  const process_result r = run_process({find_tool("sha256sum"), path});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out.substr(0, 64);
}

std::string hex32(u32 v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08X", v);
  return s;
}

// Runs the start-up sequence in this process and exits with its status.
[[noreturn]] void run_tov(std::vector<std::string> args) {
  g_startup = tov_startup_settings{};
  args.insert(args.begin(), "tov");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = tov_main(static_cast<int>(args.size()), argv.data());
  std::fflush(stderr);
  // Exiting this way skips destructors and exit handlers and may leave streams unflushed, hence
  // the flush before it.
  std::_Exit(status);
}

class Boot : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    game_ = std::make_unique<temp_dir>();
  }
  std::string build(bool unknown_import) {
    pe_fixture_options o;
    o.unknown_import = unknown_import;
    // The digest is taken from the finished file, so an image built here is accepted. Callers
    // assert on the path first, since it is empty when no image was made.
    const std::string exe = build_tov_image(game_->path, o);
    g_accepted_sha256 = exe.empty() ? "" : sha256sum(exe);
    return exe;
  }
  std::unique_ptr<temp_dir> game_;
};

TEST_F(Boot, CheckBootsARealExecutable) {
  const std::string exe = build(false);
  ASSERT_FALSE(exe.empty());
  // The function count is computed as the dispatch count, plus one if there is an entry routine,
  // so this text need not be edited when routines are added.
  const std::string lines =
      "[pe] TOV.exe mapped at 0x00400000, span 0x55000\n"
      "[pe] bound 6 imports, 0 unresolved\n"
      "[host] TOV.exe booted: entry " +
      hex32(image_entry_address(exe)) + ", 0 unresolved imports\n[tov] " +
      std::to_string(recomp_dispatch_count() + (recomp_get_entry_routine().fn ? 1 : 0)) +
      " statically recompiled functions; original x86 is never executed\n"
      "[tov] 64 routines reached from the executable's data have only a stand-in\n"
      "[tov]   title: 2\n"
      "[tov]     menu_title_init menu_title_step\n"
      "[tov]   HUD: 3\n"
      "[tov]     hud_init hud_draw hud_floating_number\n"
      "[tov]   tiles: 32\n";
  EXPECT_EXIT(run_tov({"--check", "--data", game_->path}), testing::ExitedWithCode(0),
              "^" + regex_literal(lines) +
                  "(.*\n)*\\[tov\\]   player: 4\n[^\n]*player_draw_handler\n"
                  "\\[tov\\] [0-9]+ switch cases of the executable have no code address");
}

// Built without a routine-address file, --check lists by switch every case of the switches no
// rank answers, and of those answered by an assumed rank, as the line the file takes, and says
// how each switch answers without them; a switch whose rank is stated asks for nothing.
TEST_F(Boot, CheckListsTheSwitchCasesThatHaveNoAddress) {
  ASSERT_FALSE(build(false).empty());
  const std::string log = game_->file("check.txt");
  // The child sends stderr to a file, so the pattern here is empty and the parent searches the
  // file instead; the checks below depend on the order of many lines.
  EXPECT_EXIT((std::freopen(log.c_str(), "w", stderr), run_tov({"--check", "--data", game_->path})),
              testing::ExitedWithCode(0), "");
  const std::string out = read_file(log);
  namespace sc = switch_cases;
  // Counts the lines expected for cases without an address. The position at only moves forward
  // during the walk, so the switches and their cases must appear in table order.
  u32 asked = 0;
  size_t at = out.find(" switch cases of the executable have no code address");
  ASSERT_NE(at, std::string::npos) << out;
  for (const sc::switch_info& s : sc::kSwitchInfo) {
    const std::string head = "[tov]   " + std::string(s.name) + " (" + std::to_string(s.entries) +
                             " words at " + hex32(s.words) + "): 0 of " + std::to_string(s.cases) +
                             " cases known; ";
    const std::string how =
        s.answer == sc::order::none
            ? std::string("a word no case names: ") + s.fallback
            : std::string("a word no case names is answered by its rank among the table's words, ") +
                  (s.answer == sc::order::assumed ? "an order that is assumed"
                                                  : "the order the game's description states");
    at = out.find(head + how + "\n", at);
    ASSERT_NE(at, std::string::npos) << "the line of " << s.name << " in:\n" << out;
    for (u32 k = 0; k < s.cases; ++k) {
      const std::string line =
          std::string("\n[tov]     ") + sc::kCaseInfo[s.first + k].name + " 0x????????\n";
      // A stated rank needs no addresses, so its cases must not appear anywhere, searched from the
      // top, and are left out of the count.
      if (s.answer == sc::order::stated) {
        EXPECT_EQ(out.find(line), std::string::npos) << line;
        continue;
      }
      ++asked;
      const size_t next = out.find(line, at);
      ASSERT_NE(next, std::string::npos) << line << " in:\n" << out;
      // Each line searched for begins and ends with a newline. Stepping one past the match skips
      // its leading newline but keeps the trailing one, which the next case's line shares.
      at = next + 1;
    }
  }
  EXPECT_NE(
      out.find("\n[tov] " + std::to_string(asked) + " switch cases of the executable have no code address"),
      std::string::npos)
      << "the count of the lines asked for, in:\n"
      << out;
}

TEST_F(Boot, ExecutableNameIsFoundWhateverItsCase) {
  const std::string exe = build(false);
  ASSERT_FALSE(exe.empty());
  ASSERT_EQ(rename(exe.c_str(), game_->file("tov.EXE").c_str()), 0);
  EXPECT_EXIT(run_tov({"--check", "--data", game_->path}), testing::ExitedWithCode(0),
              regex_literal("[host] tov.EXE booted: entry "));
}

// Without its last section the image ends below the start-up argument at 0x454FD0, which the
// command line then goes without.
TEST_F(Boot, ImageEndingBeforeTheStartArgument) {
  const std::string exe = build(false);
  ASSERT_FALSE(exe.empty());
  std::string b = read_file(exe);
  // In a PE file 0x3C holds the offset of the PE header; the section count is 6 bytes into it, and
  // the image size is at 56 in the optional header, which starts at 24.
  u32 lfanew = 0;
  std::memcpy(&lfanew, b.data() + 0x3C, 4);
  u16 sections = 0;
  std::memcpy(&sections, b.data() + lfanew + 6, 2);
  --sections;
  std::memcpy(b.data() + lfanew + 6, &sections, 2);
  // Mapped at 0x400000 this ends at 0x410000, short of 0x454FD0.
  const u32 size_of_image = 0x10000;
  std::memcpy(b.data() + lfanew + 24 + 56, &size_of_image, 4);
  game_->write("TOV.exe", b);
  g_accepted_sha256 = sha256sum(exe);
  EXPECT_EXIT(run_tov({"--check", "--data", game_->path}), testing::ExitedWithCode(0),
              regex_literal("[pe] TOV.exe mapped at 0x00400000, span 0x10000\n"));
}

TEST_F(Boot, UnknownImportEndsAStrictBootWith2) {
  const std::string exe = build(true);
  ASSERT_FALSE(exe.empty());
  const std::string lines =
      "[pe] TOV.exe mapped at 0x00400000, span 0x55000\n"
      "[pe] unresolved import KERNEL32.dll!TovNoSuchImport\n"
      "[pe] bound 6 imports, 1 unresolved\n"
      "[host] TOV.exe booted: entry " +
      hex32(image_entry_address(exe)) + ", 1 unresolved imports\n";
  EXPECT_EXIT(run_tov({"--check", "--data", game_->path}), testing::ExitedWithCode(2),
              "^" + regex_literal(lines));
}

TEST_F(Boot, PermissiveBootOfTheSameImage) {
  const std::string exe = build(true);
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(recomp_host_entry(), 0u);
  recomp_host_init();
  testing::internal::CaptureStderr();
  // This boots in the test process, so stderr is captured here. The permissive boot counts the
  // unknown import as bound, 7 and 0 where the strict one reports 6 and 1, and its name then
  // resolves to a nonzero address.
  EXPECT_EQ(recomp_host_boot_permissive(exe.c_str()), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[pe] bound 7 imports, 0 unresolved\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[host] " + exe + " booted: entry " + hex32(image_entry_address(exe)) +
                     ", 0 unresolved imports\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(recomp_host_entry(), image_entry_address(exe));
  EXPECT_NE(hle_resolve("TovNoSuchImport"), 0u);
}

TEST_F(Boot, ImageThatCannotBeMapped) {
  game_->write("TOV.exe", "MZ but nothing more");
  // With a matching digest the run gets as far as the mapper. The same failure ends with 2 under
  // --check and with 1 otherwise.
  g_accepted_sha256 = sha256sum(game_->file("TOV.exe"));
  EXPECT_EXIT(run_tov({"--check", "--data", game_->path}), testing::ExitedWithCode(2), "^\\[pe\\] not MZ\n$");
  EXPECT_EXIT(run_tov({"--data", game_->path}), testing::ExitedWithCode(1), "^\\[pe\\] not MZ\n$");
}

using BootOperations = tov_test::GuestTest;

TEST_F(BootOperations, RunBeforeBootIsFatal) {
  EXPECT_EQ(recomp_host_entry(), 0u);
  EXPECT_DEATH(recomp_host_run(), "recomp_host_run before boot");
}

// The program itself: without configured release values it refuses every executable.
TEST(Program, RefusesAnExecutableItWasNotBuiltFor) {
  temp_dir game;
  const std::string exe = build_tov_image(game.path);
  ASSERT_FALSE(exe.empty());
  const process_result r = run_process({tov_exe(), "--check", "--data", game.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("[tov] unsupported executable SHA-256 " + sha256sum(exe) + "; expected ", 0), 0u)
      << r.err;
}

TEST(Program, NonInteractiveRunWithoutAGameFolder) {
  // An empty working folder offers no game data, and headless start-up must then end with a
  // message instead of waiting for input.
  temp_dir cwd;
  process_options o;
  o.cwd = cwd.path;
  const process_result r = run_process({tov_exe(), "--headless"}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "[setup] game data not found in Tov; use --data PATH or launch interactively to import it\n");
}

}  // namespace
