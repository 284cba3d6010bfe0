// The code addresses of the game's switch cases: the routine-address file's, and the listing of
// what is still missing for --check.
#include "game/platform/switch_cases.h"

#include <cstdio>
#include <string>

#include "runtime/guest_mem.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace switch_cases {

u32 g_case_address[kCases];

// The report keeps the distinct words of a table in an array of kMostEntries slots, so a table
// with more entries would write past its end; the build stops here instead.
static_assert([] {
  for (const switch_info& s : kSwitchInfo)
    if (s.entries > kMostEntries) return false;
  return true;
}());

namespace {

// The file's addresses, written during static initialisation by the generated source.
u32 g_given[kCases];

// Runs at each reset and copies the whole array, so an address placed by set_case_address goes
// back to the file's value, or to 0 for a case the file does not name.
void restore_given() {
  for (u32 c = 0; c < kCases; ++c) g_case_address[c] = g_given[c];
}
TOV_ON_RESET(restore_given);

const char* order_text(order o) {
  return o == order::assumed ? "an order that is assumed" : "the order the game's description states";
}

}  // namespace

// Writes both arrays: g_case_address is what lookups read, so the address counts before any reset,
// and g_given is the copy a reset restores from. Both are plain zero-initialised arrays, ready
// before any constructor runs, so the order of static initialisation does not matter.
given_case::given_case(switch_case c, u32 address) {
  g_given[c] = address;
  g_case_address[c] = address;
}

u32 given_address(switch_case c) { return g_given[c]; }

void set_case_address(switch_case c, u32 address) { g_case_address[c] = address; }

}  // namespace switch_cases

void switch_cases_report() {
  using namespace switch_cases;
  // Switches whose order is stated are left out of this total and of the listing of lines to fill
  // in, though their known cases are still counted below.
  u32 missing = 0;
  for (const switch_info& s : kSwitchInfo)
    if (s.answer != order::stated)
      for (u32 k = 0; k < s.cases; ++k) missing += g_case_address[s.first + k] == 0 ? 1 : 0;
  std::fprintf(stderr,
               "[tov] %u switch cases of the executable have no code address; the routine-address file "
               "takes a line for each\n",
               missing);
  for (u32 n = 0; n < kSwitches; ++n) {
    const switch_info& s = kSwitchInfo[n];
    const case_switch sw = static_cast<case_switch>(n);
    u32 known = 0;
    for (u32 k = 0; k < s.cases; ++k) known += g_case_address[s.first + k] != 0 ? 1 : 0;
    std::string how;
    if (s.answer == order::none)
      how = std::string("a word no case names: ") + s.fallback;
    else
      how = std::string("a word no case names is answered by its rank among the table's words, ") +
            order_text(s.answer);
    std::fprintf(stderr, "[tov]   %s (%u words at 0x%08X): %u of %u cases known; %s\n", s.name, s.entries,
                 s.words, known, s.cases, how.c_str());
    if (s.answer != order::stated)
      for (u32 k = 0; k < s.cases; ++k)
        if (g_case_address[s.first + k] == 0)
          std::fprintf(stderr, "[tov]     %s 0x????????\n", kCaseInfo[s.first + k].name);
    // Each word is four bytes; the whole table must lie in the mapped image before rd32 reads from
    // it.
    if (!pe_image_holds(s.words, 4 * s.entries)) {
      std::fprintf(stderr, "[tov]     its words lie outside the executable\n");
      continue;
    }
    std::string unnamed;
    // Several entries of a table may hold the same word, so each distinct word is kept here and
    // looked up once.
    u32 seen[kMostEntries] = {};
    u32 distinct = 0;
    for (u32 i = 0; i < s.entries; ++i) {
      const u32 w = rd32(s.words + 4 * i);
      bool again = false;
      for (u32 j = 0; j < distinct; ++j) again = again || seen[j] == w;
      if (again) continue;
      seen[distinct++] = w;
      // A zero word also comes back as kNoCase, so it is listed among the unnamed words.
      if (case_of(sw, w) != kNoCase) continue;
      // A space, "0x", eight digits and the terminator take 12 of the 16 bytes.
      char text[16];
      std::snprintf(text, sizeof text, " 0x%08X", w);
      unnamed += text;
    }
    if (!unnamed.empty())
      std::fprintf(stderr, "[tov]     table words naming no known case:%s\n", unnamed.c_str());
  }
}
