// The code addresses of the game's switch cases (the switches are game/switch_cases.h) and the
// one lookup every such switch answers a table word by.
#pragma once

#include "game/switch_cases.h"
#include "runtime/types.h"

namespace switch_cases {

inline constexpr u32 kNoCase = ~0u;

// The code address of each case: the routine-address file's, else 0 (not known).
extern u32 g_case_address[kCases];

// The position of the case of switch `s` whose body lies at `word`, kNoCase when no case is
// known there. A few words to compare: cheap enough for every frame.
inline u32 case_of(case_switch s, u32 word) {
  const switch_info& i = info(s);
  if (word == 0) return kNoCase;
  for (u32 k = 0; k < i.cases; ++k)
    if (g_case_address[i.first + k] == word) return k;
  return kNoCase;
}

// The address the routine-address file gives case `c` (0 none).
u32 given_address(switch_case c);
// Sets the code address of case `c` until the next reset (0 forgets it): for tests, whose
// executables place the cases where they like.
void set_case_address(switch_case c, u32 address);

// One per line of the routine-address file that names a case (the build generates them).
struct given_case {
  given_case(switch_case c, u32 address);
};

}  // namespace switch_cases

// For --check: by switch, the cases that have no code address as the lines the routine-address
// file takes, how the switch answers without them, and the words of its table in the mapped
// executable that name no known case.
void switch_cases_report();
