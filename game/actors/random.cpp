#include "game/actors/random.h"

namespace {
// One step: shift left, folding the feedback in when the word was 0 or negative.
i32 random_step(i32 s) {
  const u32 shifted = static_cast<u32>(s) << 1;
  return static_cast<i32>(s <= 0 ? shifted ^ 0x1D872B41u : shifted);
}
}  // namespace

u32 random_below(u32 n) {
  i32 s = random_state_second;
  for (u32 c = n & 0xFFFF; c != 0; c >>= 1) s = random_step(s);
  random_state_second = s;
  if (n == 0) return 0;
  return static_cast<u32>(static_cast<i32>(static_cast<u32>(s) & 0x7FFFFFFF) % static_cast<i32>(n));
}

u32 random_bit() {
  random_state_first = random_step(random_state_first);
  return static_cast<u32>(random_state_first.get());
}
