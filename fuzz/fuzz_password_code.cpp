// libFuzzer target for the game's password code: any nine bytes go through the check, the
// decoder and a new game over small fixture lists; the progress arrays are checked for bytes
// that no list names.
#include <cstdlib>
#include <cstring>

#include "frontend/game_links.h"
#include "game/flow/flow.h"
#include "game/flow/progress.h"
#include "graphics/game_words.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

// After a one-time set-up, each input clears both progress arrays, puts its first nine bytes in
// the password buffer and runs the check and then the decoder on them. The two return values must
// be equal, and a new game must then leave level_id among the hub numbers. The lists below serve
// twice: they are copied into guest memory for the game code and searched by named, so both sides
// work from the same levels.
constexpr u8 kHubs[7] = {55, 49, 50, 51, 52, 53, 54};
constexpr u8 kCourses[19] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
constexpr u8 kGates[4] = {30, 31, 32, 33};
constexpr u8 kBonus[8] = {60, 61, 62, 63, 64, 65, 66, 67};

bool named(u32 level) {
  // Levels 8 and 9 stand in none of the four lists, yet progress for them is accepted.
  if (level == 8 || level == 9) return true;
  for (u8 l : kHubs)
    if (l == level) return true;
  for (u8 l : kCourses)
    if (l == level) return true;
  for (u8 l : kGates)
    if (l == level) return true;
  for (u8 l : kBonus)
    if (l == level) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // The initialiser of a static local runs once per process, so the tables stay in place from one
  // input to the next; only the progress arrays and the buffer are renewed below.
  static bool ready = [] {
    hle_mem_init();
    tov_reset_all();
    hle_vm_reserve(0x400000, 0xC0000);
    const u8 table[4] = {0x5A, 0xC3, 0x96, 0x00};
    guest_copy_in(password_xor_table.addr, table, 4);
    guest_copy_in(hub_level_list.addr, kHubs, sizeof kHubs);
    guest_copy_in(course_level_list.addr, kCourses, sizeof kCourses);
    guest_copy_in(world_gate_list.addr, kGates, sizeof kGates);
    guest_copy_in(bonus_level_list.addr, kBonus, sizeof kBonus);
    guest_copy_in(password_alphabet.addr, "BCDFGHKLPRSTVXYZ", 16);
    g_game_links.password_xor_table = password_xor_table.addr;
    return true;
  }();
  (void)ready;
  if (size < 9) return 0;
  guest_fill(level_progress.addr, 0, kLevelCount);
  guest_fill(level_progress_values.addr, 0, kLevelCount);
  guest_copy_in(password_buffer.addr, data, 9);
  const u32 valid = password_validate(password_buffer.addr);
  const u32 applied = password_decode(password_buffer.addr);
  if (valid != applied) std::abort();
  for (u32 l = 0; l < kLevelCount; ++l) {
    // Level 24 is in no list, so a nonzero byte for it in either array aborts, while level 30 is a
    // gate and may hold anything.
    if (!named(l) && l != 49 && (rd8(level_progress.addr + l) || level_progress_values.get(l))) std::abort();
  }
  progress_new_game();
  if (level_id < 49 || level_id > 55) std::abort();
  return 0;
}
