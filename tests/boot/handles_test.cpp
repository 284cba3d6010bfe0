/*
 * Exercises the handle table: an allocation ties a kind and an object pointer to a number, lookups
 * go by number and kind, and a close frees the slot and then runs the closer set for that kind.
 * The tests share one table, so each closes what it opened; the expected first handle 260 and the
 * capacity of 4095 hold only when the table starts empty.
 */
#include "runtime/handles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_closed = 0;
void* g_closed_obj = nullptr;
u32 g_reused = 0;

void count_close(void* obj) {
  ++g_closed;
  g_closed_obj = obj;
}

// A closer that allocates: the slot it came from must already be free.
void reuse_close(void*) { g_reused = hle_handle_alloc(TOV_HANDLE_SEMAPHORE, nullptr); }

TEST(Handles, FirstHandleIsReusedAfterClose) {
  int obj = 0;
  const u32 h = hle_handle_alloc(TOV_HANDLE_EVENT, &obj);
  EXPECT_EQ(h, 260u);
  EXPECT_EQ(hle_handle_close(h), 1);
  EXPECT_EQ(hle_handle_alloc(TOV_HANDLE_MUTEX, &obj), 260u);
  EXPECT_EQ(hle_handle_close(260), 1);
}

TEST(Handles, ImpossibleValuesAndKinds) {
  int ev = 0;
  const u32 h = hle_handle_alloc(TOV_HANDLE_EVENT, &ev);
  EXPECT_EQ(hle_handle_obj(h, TOV_HANDLE_MUTEX), nullptr);
  // Kind 0 in a lookup accepts a handle of whatever kind, while a wrong kind gives null.
  EXPECT_EQ(hle_handle_obj(h, 0), &ev);
  EXPECT_EQ(hle_handle_obj(h, TOV_HANDLE_EVENT), &ev);
  EXPECT_EQ(hle_handle_type(h), TOV_HANDLE_EVENT);
  // Handles step by 4 from 260 to 260 + 4 * 4094 = 16636. These values lie below that range,
  // between two steps or beyond its end.
  for (u32 v : {0u, 4u, 255u, 256u, 258u, h + 1, 16640u, 0xFFFFFFFCu}) {
    EXPECT_EQ(hle_handle_obj(v, 0), nullptr) << v;
    EXPECT_EQ(hle_handle_type(v), 0) << v;
    EXPECT_EQ(hle_handle_close(v), 0) << v;
  }
  // An allocation reports failure as 0, here for kinds just outside the accepted range.
  EXPECT_EQ(hle_handle_alloc(0, &ev), 0u);
  EXPECT_EQ(hle_handle_alloc(32, &ev), 0u);
  EXPECT_EQ(hle_handle_close(h), 1);
  EXPECT_EQ(hle_handle_obj(h, 0), nullptr);
}

TEST(Handles, CloserRunsOnceAfterTheSlotIsFreed) {
  hle_handle_set_closer(TOV_HANDLE_FILE, count_close);
  hle_handle_set_closer(TOV_HANDLE_FIND, reuse_close);
  hle_handle_set_closer(40, count_close);  // ignored
  int obj = 0;
  const u32 h = hle_handle_alloc(TOV_HANDLE_FILE, &obj);
  g_closed = 0;
  EXPECT_EQ(hle_handle_close(h), 1);
  EXPECT_EQ(hle_handle_close(h), 0);
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(g_closed_obj, &obj);

  const u32 f = hle_handle_alloc(TOV_HANDLE_FIND, &obj);
  EXPECT_EQ(hle_handle_close(f), 1);
  // The closer was given the same number again, which is possible only if the slot was free before
  // it ran.
  EXPECT_EQ(g_reused, f);
  EXPECT_EQ(hle_handle_type(f), TOV_HANDLE_SEMAPHORE);
  EXPECT_EQ(hle_handle_close(f), 1);
}

TEST(Handles, TableHolds4095Objects) {
  std::vector<u32> all;
  for (u32 i = 0; i < 4095; ++i) all.push_back(hle_handle_alloc(TOV_HANDLE_THREAD, nullptr));
  EXPECT_EQ(all.front(), 260u);
  EXPECT_EQ(all.back(), 16636u);
  // A full table refuses with 0 and leaves the existing handles alone.
  EXPECT_EQ(hle_handle_alloc(TOV_HANDLE_THREAD, nullptr), 0u);
  EXPECT_EQ(hle_handle_type(16636), TOV_HANDLE_THREAD);
  for (u32 h : all) EXPECT_EQ(hle_handle_close(h), 1);
}

}  // namespace
