// The configure step reads the routines' registrations from their sources, to refuse a
// routine-address file line that gives another routine's address before anything is built. What
// it reads must be what the program's dispatch table holds in the executable's code: a
// registration written in a form it does not read is found here.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "runtime/recomp.h"

namespace {

struct read_registration {
  u32 va;
  const char* routine;
  const char* where;
};

constexpr read_registration kRead[] = {
#define TOV_REGISTERED(va, routine, where) {va, routine, where},
#include "registered_routines.inc"
#undef TOV_REGISTERED
};

bool in_code(u32 va) { return va >= TOV_CODE_FIRST && va <= TOV_CODE_LAST; }

TEST(RegistrationsRead, AreTheTablesRoutinesInTheCode) {
  std::map<u32, const read_registration*> read;
  for (const read_registration& r : kRead) {
    EXPECT_TRUE(in_code(r.va)) << r.where << ": " << r.routine << std::hex << " at 0x" << r.va;
    EXPECT_TRUE(read.emplace(r.va, &r).second)
        << r.where << ": a second registration at 0x" << std::hex << r.va;
  }
  std::set<u32> held;
  const tov_dispatch_entry* t = recomp_dispatch_table();
  for (u32 i = 0; i < recomp_dispatch_count(); ++i) {
    if (!in_code(t[i].va)) continue;
    held.insert(t[i].va);
    EXPECT_TRUE(read.count(t[i].va)) << "the registration at 0x" << std::hex << t[i].va
                                     << " is not read from the sources";
  }
  for (const read_registration& r : kRead)
    EXPECT_TRUE(held.count(r.va)) << r.where << ": " << r.routine << " read at 0x" << std::hex << r.va
                                  << ", where the table holds nothing";
  EXPECT_GT(held.size(), 500u);
}

}  // namespace
