// Host threads injecting, posting and sending while the UI thread runs its GetMessageA loop:
// every message arrives exactly once and in each sender's order.
#include <atomic>
#include <thread>

#include "fixture.h"

namespace user32_test {
namespace {

using Threads = User32Test;

void idle_pump() {}

TEST_F(Threads, InjectionPostsAndSendsFromHostThreadsArriveOnce) {
  constexpr u32 kKeys = 1500, kPosts = 3000, kSends = 100;
  test_class();
  const u32 h = make(WS_VISIBLE);
  u_SetFocus(h);
  u_ValidateRect(h, 0);
  hle_set_pump_hook(&idle_pump);
  g_answer_message = 0x401;
  g_answer_value = 0x77;

  // A full queue drops its oldest entry, so each producer keeps at most kInFlight entries ahead
  // of the UI thread: the two together never fill the queue.
  constexpr u32 kInFlight = 256;
  std::atomic<u32> keys_posted{0}, sends_answered{0}, keys_taken{0}, posts_taken{0};
  std::thread coordinator([&] {
    std::thread injector([&] {
      for (u32 i = 0; i < kKeys; ++i) {
        const u32 vk = 'A' + i % 26;
        for (int down = 1; down >= 0; --down) {
          while (keys_posted - keys_taken >= kInFlight) std::this_thread::yield();
          ASSERT_EQ(hle_input_key(down, vk, 0x10), 1);
          ++keys_posted;
        }
      }
    });
    std::thread poster([&] {
      for (u32 i = 0; i < kPosts; ++i) {
        while (i - posts_taken >= kInFlight) std::this_thread::yield();
        ASSERT_EQ(hle_post_message(h, 0x400, i, 0), 1u);
      }
    });
    std::thread sender([&] {
      for (u32 i = 0; i < kSends; ++i)
        if (hle_send(h, 0x401, i, 0) == 0x77) ++sends_answered;
    });
    injector.join();
    poster.join();
    sender.join();
    hle_post_message(0, WM_QUIT, 3, 0);
  });

  const u32 m = new_msg();
  std::vector<u32> posts, keys;
  while (win32_call<"GetMessageA">(m, 0, 0, 0) != 0) {
    const MSG got = read_msg(m);
    if (got.message == 0x400) {
      posts.push_back(got.wParam);
      ++posts_taken;
    }
    if (got.message == WM_KEYDOWN || got.message == WM_KEYUP) {
      keys.push_back(got.message << 8 | got.wParam);
      ++keys_taken;
    }
  }
  coordinator.join();
  EXPECT_EQ(read_msg(m).wParam, 3u);

  ASSERT_EQ(posts.size(), kPosts);
  for (u32 i = 0; i < kPosts; ++i) ASSERT_EQ(posts[i], i);
  ASSERT_EQ(keys.size(), keys_posted.load());
  ASSERT_EQ(keys.size(), 2 * kKeys);
  for (u32 i = 0; i < kKeys; ++i) {
    ASSERT_EQ(keys[2 * i], WM_KEYDOWN << 8 | ('A' + i % 26));
    ASSERT_EQ(keys[2 * i + 1], WM_KEYUP << 8 | ('A' + i % 26));
  }
  EXPECT_EQ(sends_answered.load(), kSends);
  std::vector<u32> sent;
  for (const call& c : got({0x401})) sent.push_back(c.wParam);
  ASSERT_EQ(sent.size(), kSends);
  for (u32 i = 0; i < kSends; ++i) ASSERT_EQ(sent[i], i);
}

}  // namespace
}  // namespace user32_test
