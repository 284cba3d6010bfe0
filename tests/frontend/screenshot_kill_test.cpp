// A screenshot writer killed at random moments: the file is always the old picture or the new
// one, whole, never a partial BMP.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services.h"
#include "support/process.h"

namespace {

// Each of the 30 rounds forks a child that rewrites the target without pause, kills it after 0 to
// 19.999 ms and compares the file byte for byte with two reference images.
TEST(ScreenshotKill, TheFileIsAlwaysTheOldOrTheNewPicture) {
  tov_test::temp_dir dir;
  const std::string target = dir.file("shot.bmp"), a_file = dir.file("a.bmp"), b_file = dir.file("b.bmp");
  const int w = 640, h = 480;
  std::vector<u16> a(w * h, 0xF800), b(w * h, 0x07E0);
  ASSERT_EQ(tov_host_screenshot(a_file.c_str(), a.data(), w, h, 2 * w), 0);
  ASSERT_EQ(tov_host_screenshot(b_file.c_str(), b.data(), w, h, 2 * w), 0);
  const std::string image_a = tov_test::read_file(a_file), image_b = tov_test::read_file(b_file);
  // The target holds picture a before the first round, so a child killed before finishing any
  // write still leaves a whole file to compare.
  ASSERT_EQ(tov_host_screenshot(target.c_str(), a.data(), w, h, 2 * w), 0);

  std::mt19937 random(20261231);
  int torn = 0, new_seen = 0;
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Even i writes b, so the first finished write already differs from a. The loop has no exit:
      // the child never gets back into the test code.
      for (u32 i = 0;; ++i) tov_host_screenshot(target.c_str(), i % 2 ? a.data() : b.data(), w, h, 2 * w);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so nothing writes while the target is read.
    waitpid(child, &status, 0);
    const std::string now = tov_test::read_file(target);
    if (now != image_a && now != image_b) ++torn;
    if (now == image_b) ++new_seen;
  }
  EXPECT_EQ(torn, 0) << "a torn or short screenshot";
  EXPECT_GT(new_seen, 0) << "the writer got to replace the file at least once";
}

}  // namespace
