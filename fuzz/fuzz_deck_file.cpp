// libFuzzer target for the deck file: any bytes as passwords.sav are opened or refused, a
// refused file is left as it was, and an opened one holds only valid or empty decks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/game_links.h"
#include "frontend/save_store.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kTable = 0x45A000;

const std::string& deck_path() {
  static const std::string path = "/tmp/tov-fuzz-decks." + std::to_string(getpid()) + ".sav";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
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
  const std::string& path = deck_path();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  static tov_deck_store store;
  const int r = tov_save_store_open(&store, path.c_str());
  if (r == 0) {
    if (size != kDeckFileSize) std::abort();
    for (const tov_deck_slot& s : store.slots) {
      if (s.bytes[0] != 0 && !tov_password_valid(s.bytes)) std::abort();
    }
  } else {
    f = std::fopen(path.c_str(), "rb");
    std::string now;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) now.append(buf, n);
    std::fclose(f);
    if (now.size() != size || (size && std::memcmp(now.data(), data, size) != 0)) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
