// The dispatch lookup against the binary search it replaced: every registered address, every
// address between and around them, and the whole shim window give the same answer.
#include "runtime/dispatch_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace shims_test {
namespace {

tov_host_fn binary_search(const tov_dispatch_entry* e, u32 n, u32 va) {
  u32 lo = 0, hi = n;
  while (lo < hi) {
    const u32 mid = lo + (hi - lo) / 2;
    if (e[mid].va == va) return e[mid].fn;
    if (e[mid].va < va)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

// Distinct fake function pointers, one per entry, so a wrong slot is seen.
tov_host_fn fake_fn(u32 k) { return reinterpret_cast<tov_host_fn>(static_cast<uintptr_t>(0x1000 + 16 * k)); }

std::vector<tov_dispatch_entry> table_of(std::vector<u32> vas) {
  std::sort(vas.begin(), vas.end());
  vas.erase(std::unique(vas.begin(), vas.end()), vas.end());
  std::vector<tov_dispatch_entry> t;
  for (u32 k = 0; k < vas.size(); ++k) t.push_back(tov_dispatch_entry{vas[k], fake_fn(k)});
  return t;
}

void expect_same_answers(const std::vector<tov_dispatch_entry>& t, u32 from, u32 to) {
  tov_dispatch_index x;
  tov_dispatch_index_build(&x, t.data(), static_cast<u32>(t.size()));
  EXPECT_LE(x.probes, kDispatchProbeLimit);
  u32 wrong = 0;
  auto check = [&](u32 va) {
    if (x.find(va) != binary_search(t.data(), static_cast<u32>(t.size()), va) && ++wrong <= 5)
      ADD_FAILURE() << std::hex << "address 0x" << va;
  };
  for (const tov_dispatch_entry& e : t) check(e.va);
  for (u32 va = from; va != to; ++va) check(va);
  for (u32 va = kShimBase - 16; va != kShimBase + 16 * kShimMax + 16; ++va) check(va);
  for (u32 va : {0u, 1u, kReturnMarker, 0xFFFFFFFFu}) check(va);
  EXPECT_EQ(wrong, 0u);
}

TEST(DispatchIndex, AnswersAsTheBinarySearchDoes) {
  std::mt19937 rng(26);
  struct layout {
    const char* what;
    std::vector<u32> vas;
    u32 from, to;  // addresses scanned one by one
  };
  std::vector<layout> layouts;
  {
    // The game's shape: 1,988 entry points from 0x401000 to 0x44F5EA, uneven gaps.
    std::vector<u32> v{0x401000, 0x44F5EA};
    while (v.size() < 1988) v.push_back(0x401000 + rng() % (0x44F5EA - 0x401000));
    layouts.push_back({"game-shaped", v, 0x400000, 0x450000});
  }
  {
    std::vector<u32> v;
    for (u32 k = 0; k < 1988; ++k) v.push_back(0x420000 + k);  // one-byte apart
    layouts.push_back({"dense", v, 0x41F000, 0x421000});
  }
  {
    std::vector<u32> v;
    for (u32 k = 0; k < 1988; ++k) v.push_back(0x420000 + 0x1000 * k);  // page-aligned stride
    layouts.push_back({"strided", v, 0x41F000, 0xC10000});
  }
  {
    // Stand-in addresses far from the image beside the image's own.
    std::vector<u32> v;
    for (u32 k = 0; k < 900; ++k) v.push_back(0x401000 + 0x37 * k);
    for (u32 k = 0; k < 40; ++k) v.push_back(0x7E000000 + 0x10 * k);
    for (u32 k = 0; k < 40; ++k) v.push_back(0x80000000 + rng());
    layouts.push_back({"spread", v, 0x400000, 0x420000});
  }
  layouts.push_back({"single", {0x401000}, 0x400F00, 0x401100});
  layouts.push_back({"empty", {}, 0x400F00, 0x401100});
  for (const layout& l : layouts) {
    SCOPED_TRACE(l.what);
    expect_same_answers(table_of(l.vas), l.from, l.to);
  }
}

// The table of this test program, through the public lookup.
TEST(DispatchIndex, RecompLookupAnswersAsTheBinarySearchDoes) {
  const tov_dispatch_entry* t = recomp_dispatch_table();
  const u32 n = recomp_dispatch_count();
  ASSERT_GT(n, 0u);
  u32 wrong = 0;
  auto check = [&](u32 va) {
    if (recomp_lookup(va) != binary_search(t, n, va) && ++wrong <= 5)
      ADD_FAILURE() << std::hex << "address 0x" << va;
  };
  for (u32 va = t[0].va - 64; va != t[n - 1].va + 64; ++va) check(va);
  for (u32 va = kShimBase; va != kShimBase + 16 * kShimMax; ++va) check(va);
  EXPECT_EQ(wrong, 0u);
}

TEST(DispatchIndex, NoRoutineAtTheNullAddressOrInTheShimWindow) {
  for (u32 va : {0u, kShimBase, kShimBase + 16 * kShimMax - 1}) {
    SCOPED_TRACE(va);
    EXPECT_DEATH(
        {
          static const recomp_registrar bad(
              va, +[] {}, "t_reserved");
          recomp_lookup(0x401000);
        },
        "recompiled function t_reserved at reserved address");
  }
}

}  // namespace
}  // namespace shims_test
