/*
 * Runs tov_verify_executable against files whose SHA-256 the sha256sum tool works out
 * independently. A match with g_release.executable returns 0 and prints nothing; a mismatch, an
 * empty expected digest or an unreadable file returns 1 with one exact message.
 */
#include "frontend/identity.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/pe_build.h"
#include "release_hooks.h"
#include "support/process.h"

namespace {

using namespace tov_test;

std::string verify(const std::string& path, int* result) {
  testing::internal::CaptureStderr();
  *result = tov_verify_executable(path.c_str());
  return testing::internal::GetCapturedStderr();
}

TEST(Identity, ExecutableDigestDecides) {
  temp_dir t;
  t.write("TOV.exe", std::string(20000, 'x') + "tail");
  const process_result r = run_process({find_tool("sha256sum"), t.file("TOV.exe")});
  // sha256sum prints 64 hex digits before the file name.
  const std::string digest = r.out.substr(0, 64);

  g_release = {};
  g_release.executable = digest;
  int result = -1;
  EXPECT_EQ(verify(t.file("TOV.exe"), &result), "");
  EXPECT_EQ(result, 0);

  g_release.executable = std::string(64, 'a');
  EXPECT_EQ(verify(t.file("TOV.exe"), &result),
            "[tov] unsupported executable SHA-256 " + digest + "; expected " + std::string(64, 'a') + "\n");
  EXPECT_EQ(result, 1);

  // A build without a digest refuses every executable.
  g_release.executable = "";
  EXPECT_EQ(verify(t.file("TOV.exe"), &result),
            "[tov] unsupported executable SHA-256 " + digest +
                "; expected (no supported digest was configured for this build; see README.md)\n");
  EXPECT_EQ(result, 1);

  EXPECT_EQ(verify(t.file("missing.exe"), &result),
            "[tov] cannot read executable " + t.file("missing.exe") + "\n");
  EXPECT_EQ(result, 1);
  // Linux lets a folder be opened for reading but not read as a file, so this reaches the hashing
  // message and not the "cannot read" one.
  EXPECT_EQ(verify(t.path, &result), "[tov] cannot hash executable " + t.path + "\n");
  EXPECT_EQ(result, 1);
}

}  // namespace
