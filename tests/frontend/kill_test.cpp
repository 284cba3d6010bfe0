// Writers of settings.reg and passwords.sav killed at random moments: each file is always the
// old one or the new one, whole, and loads.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "fixture.h"
#include "frontend/preferences.h"
#include "runtime/machine.h"
#include "support/process.h"

namespace {

using namespace frontend_test;

class KilledWriters : public FrontendTest {};

// A settings file's lines: a rewrite may list the values of a key in another order.
std::multiset<std::string> lines(const std::string& text) {
  std::multiset<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.insert(text.substr(at, end - at));
  if (at < text.size()) out.insert(text.substr(at) + "<no newline>");
  return out;
}

TEST_F(KilledWriters, TheFilesAreAlwaysTheOldOrTheNewOne) {
  tov_test::temp_dir dir;
  const std::string settings_file = dir.file("settings.reg");
  const std::string deck_path = dir.file("passwords.sav");
  ASSERT_EQ(hle_reg_load(settings_file.c_str()), 0);
  const std::string pa = encode_password(1, 2, 3, 4, 5, 0), pb = encode_password(5, 17, 8, 9, 30, 2);
  auto options_version = [](int v) {
    tov_preferences_reset();
    g_prefs.volume[1] = v ? 40 : 100;
    g_prefs.renderer = v ? 3 : 0;
  };
  // Both versions once, to know their bytes; the old one stays.
  options_version(1);
  ASSERT_EQ(tov_options_save(), 1);
  const std::string settings_b = tov_test::read_file(settings_file);
  options_version(0);
  ASSERT_EQ(tov_options_save(), 1);
  const std::string settings_a = tov_test::read_file(settings_file);
  tov_deck_store store{};
  ASSERT_EQ(tov_save_store_open(&store, deck_path.c_str()), 0);
  ASSERT_EQ(tov_save_store_write(&store, 0, reinterpret_cast<const u8*>(pb.c_str())), 0);
  const std::string decks_b = tov_test::read_file(deck_path);
  ASSERT_EQ(tov_save_store_write(&store, 0, reinterpret_cast<const u8*>(pa.c_str())), 0);
  const std::string decks_a = tov_test::read_file(deck_path);
  ASSERT_NE(settings_a, settings_b);

  std::mt19937 random(20260707);
  int torn = 0, new_settings = 0, new_decks = 0;
  for (int round = 0; round < 30; ++round) {
    // The writer says when its first pair of files is in place: on a busy machine a save can
    // take longer than the wait, and every kill would land before the first replacement.
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      for (u32 i = 0;; ++i) {
        options_version(i % 2 == 0);
        tov_options_save();
        tov_save_store_write(&store, 0, reinterpret_cast<const u8*>((i % 2 == 0 ? pb : pa).c_str()));
        if (i == 0 && write(started[1], "1", 1) != 1) _exit(1);
      }
    }
    close(started[1]);
    char first = 0;
    ASSERT_EQ(read(started[0], &first, 1), 1);
    close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string s = tov_test::read_file(settings_file), d = tov_test::read_file(deck_path);
    if ((lines(s) != lines(settings_a) && lines(s) != lines(settings_b)) || (d != decks_a && d != decks_b))
      ++torn;
    new_settings += lines(s) == lines(settings_b);
    new_decks += d == decks_b;
    // Both load as they are.
    hle_reg_clear();
    ASSERT_EQ(hle_reg_load(settings_file.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tov_options_load(), 0) << round;
    tov_deck_store again{};
    EXPECT_EQ(tov_save_store_open(&again, deck_path.c_str()), 0) << round;
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(torn, 0) << "a torn or short file";
  EXPECT_GT(new_settings, 0) << "the writer got to replace settings.reg at least once";
  EXPECT_GT(new_decks, 0) << "the writer got to replace passwords.sav at least once";
  // Temporaries of the killed writers do not pile up: the next writer clears them.
  options_version(0);
  ASSERT_EQ(tov_options_save(), 1);
  ASSERT_EQ(tov_save_store_write(&store, 0, reinterpret_cast<const u8*>(pa.c_str())), 0);
  int leftovers = 0;
  for (int i = 0; i < 2; ++i) {
    const tov_test::process_result ls = tov_test::run_process({"/bin/ls", dir.path});
    leftovers = 0;
    for (size_t at = 0; (at = ls.out.find('\n', at)) != std::string::npos; ++at) ++leftovers;
  }
  EXPECT_EQ(leftovers, 2) << "only settings.reg and passwords.sav remain";
}

}  // namespace
