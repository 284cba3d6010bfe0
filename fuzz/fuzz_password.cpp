// libFuzzer target for the password rules: any nine bytes are judged without reading past them,
// and a password the decks accept has a level count inside the encoder's course range and is
// one the game applies.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/game_links.h"
#include "frontend/save_store.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  constexpr u32 kTable = 0x45A000;
  static bool ready = [] {
    hle_mem_init();
    tov_reset_all();
    hle_vm_reserve(kTable, 0x1000);
    const u8 table[4] = {0x5A, 0xC3, 0x96, 0x00};
    guest_copy_in(kTable, table, 4);
    return true;
  }();
  (void)ready;
  g_game_links.password_xor_table = kTable;
  if (size < kPasswordBytes) return 0;
  std::vector<u8> p(data, data + kPasswordBytes);  // exactly nine: a read past them is reported
  const int valid = tov_password_valid(p.data());
  const u32 levels = tov_password_levels(p.data());
  if (valid != 0 && valid != 1) std::abort();
  if (!valid && levels != 0) std::abort();
  if (valid && (levels > 18 || p[8] != 0)) std::abort();
  // The decks take a subset of what the game applies.
  if (valid && !tov_password_decodable(p.data())) std::abort();
  return 0;
}
