// libFuzzer target for the HUD bank reader: any bytes as the level file are linked or refused;
// a linked hand's records all lie inside its own block, and a refused one leaves nothing.
#include <cstdlib>

#include "frontend/hud_bank.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

bool inside(const tov_hud_hand& h, u32 address, u32 bytes) {
  return address >= h.block && u64{address} + bytes <= u64{h.block} + h.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static bool ready = [] {
    hle_mem_init();
    tov_reset_all();
    return true;
  }();
  (void)ready;
  tov_hud_hand hand{};
  const tov_hud_error e = tov_hud_bank_read(data, size, &hand);
  if (e != TOV_HUD_OK) {
    if (hand.block != 0) std::abort();
    return 0;
  }
  if (!inside(hand, hand.set, 4) || !inside(hand, hand.frame, 36) || !inside(hand, hand.piece, 16) ||
      !inside(hand, hand.picture, 4 + hand.width * hand.height))
    std::abort();
  if (hand.width == 0 || hand.height == 0 || hand.width > kHudMaxHandSide || hand.height > kHudMaxHandSide)
    std::abort();
  if (hand.palette && !inside(hand, hand.palette - 4, 4)) std::abort();
  hle_free_guest(hand.block);
  return 0;
}
