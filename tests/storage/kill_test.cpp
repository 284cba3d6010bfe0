// The writer killed at random moments: the target is always the old file or the new one, whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "fixture.h"

namespace storage_test {
namespace {

// Forks a child that rewrites one compound file without pause, kills it with SIGKILL after a
// random delay, and then judges what is left at the target path. The trees and the first file are
// made before the fork, so the child works on its own copy of the same data and there is a whole
// file to find from the first round on. The small tree is checked byte by byte against images
// built in memory, the large one by parsing the file and measuring its stream.
tov_storage_node* version(u32 seed) {
  tov_storage_node* root = node("", kStorageKindRoot);
  add(root, node("big", kStorageKindStream, pattern(300000 + seed, seed)));
  tov_storage_node* sub = add(root, node("sub", kStorageKindStorage));
  for (u32 i = 0; i < 30; ++i)
    add(sub,
        node(std::string("s").append(std::to_string(i)), kStorageKindStream, pattern(i * 150, seed + i)));
  return root;
}

TEST(CompoundWriterKill, TheTargetIsAlwaysTheOldOrTheNewFile) {
  tov_test::temp_dir dir;
  const std::string target = dir.file("deck.cfb");
  tov_storage_node* a = version(1);
  tov_storage_node* b = version(2);
  std::vector<u8> image_a, image_b;
  // These images are the yardstick for each round, so tov_cfb_build and tov_cfb_write must give
  // the same bytes for the same tree; anything that varied between runs would count as torn.
  ASSERT_TRUE(tov_cfb_build(a, &image_a));
  ASSERT_TRUE(tov_cfb_build(b, &image_b));
  ASSERT_EQ(tov_cfb_write(target.c_str(), a), 1);

  std::mt19937 random(20261231);
  int torn = 0, new_seen = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must not leave this loop, or it would go on to run the parent's checks and
    // cleanup. It starts with b, so a single finished write already shows as new.
    if (child == 0) {
      // Rewrites the target over and over, alternating the two versions, until killed.
      for (u32 i = 0;; ++i) tov_cfb_write(target.c_str(), i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    // Reaping the child guarantees that it has stopped writing before the target is read.
    waitpid(child, &status, 0);
    const std::string now = tov_test::read_file(target);
    const bool is_a =
        now.size() == image_a.size() && std::memcmp(now.data(), image_a.data(), now.size()) == 0;
    const bool is_b =
        now.size() == image_b.size() && std::memcmp(now.data(), image_b.data(), now.size()) == 0;
    if (!is_a && !is_b) ++torn;
    if (is_b) ++new_seen;
  }
  EXPECT_EQ(torn, 0) << "a torn or short target";
  // Without this check a writer that got nothing done before each kill would pass as well.
  EXPECT_GT(new_seen, 0) << "the writer got to replace the file at least once";
  tov_storage_tree_release(a);
  tov_storage_tree_release(b);
}

// The same for a file with DIFAT sectors, killed while its commit writes 8 MiB.
TEST(CompoundWriterKill, ALargeFileIsAlwaysTheOldOrTheNewFile) {
  tov_test::temp_dir dir;
  const std::string target = dir.file("large.cfb");
  tov_storage_node* a = node("", kStorageKindRoot);
  // The stream has 8388731 bytes, which is 16385 sectors of 512 bytes. At 128 entries a sector,
  // those need 129 FAT sectors, more than the 109 that the header can list.
  add(a, node("big", kStorageKindStream, pattern((8u << 20) + 123, 1)));
  tov_storage_node* b = node("", kStorageKindRoot);
  add(b, node("big", kStorageKindStream, pattern((8u << 20) + 123, 2)));
  ASSERT_EQ(tov_cfb_write(target.c_str(), a), 1);
  const std::string image_a = tov_test::read_file(target);

  std::mt19937 random(20270101);
  int torn = 0, new_seen = 0;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) tov_cfb_write(target.c_str(), b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 200));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = tov_test::read_file(target);
    tov_storage_node* back = tov_cfb_read(reinterpret_cast<const u8*>(now.data()), now.size());
    // A failed parse gives null and counts as torn, as does a stream of any other length.
    const bool whole = back && back->child && back->child->size == (8u << 20) + 123;
    const bool is_a = now == image_a;
    if (!whole) ++torn;
    if (whole && !is_a) ++new_seen;
    tov_storage_tree_release(back);
  }
  EXPECT_EQ(torn, 0) << "a torn or short target";
  EXPECT_GT(new_seen, 0) << "the writer got to replace the file at least once";
  tov_storage_tree_release(a);
  tov_storage_tree_release(b);
}

}  // namespace
}  // namespace storage_test
