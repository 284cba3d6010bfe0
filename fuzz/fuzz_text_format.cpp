// The game's formatter on random formats and argument slots: slots whose top byte is 0xDD point
// into the input (texts that may run to the end of memory), the format lies at the very end of
// guest memory, unterminated. The line is always terminated within its 100 bytes and nothing
// after it is written.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/render/text_format.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kArea = 0x10000000, kAreaBytes = 0x10000;  // input at its end
constexpr u32 kOut = 0x20000000, kGuard = 64;

bool set_up() {
  hle_mem_init();
  if (hle_vm_reserve(0x400000, 0xC0000) == 0 || hle_vm_reserve(kArea, kAreaBytes) == 0 ||
      hle_vm_reserve(kOut, 0x1000) == 0)
    std::abort();
  wr8(number_zero_text, '0');
  wr8(number_zero_text + 1, 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = set_up();
  (void)ready;
  if (size < 1 || size > kAreaBytes) return 0;
  const u32 input = kArea + kAreaBytes - static_cast<u32>(size);
  guest_copy_in(input, data, size);
  // The first byte counts the argument slots that follow; the format is the rest.
  const u32 slots = std::min<u32>(data[0] % 16, static_cast<u32>((size - 1) / 4));
  const u32 args = kOut + 0x800;
  for (u32 i = 0; i < slots; ++i) {
    u32 w = rd32(input + 1 + 4 * i);
    if ((w >> 24) == 0xDD) w = input + (w & 0xFFFF) % static_cast<u32>(size);
    wr32(args + 4 * i, w);
  }
  const u32 format = input + 1 + 4 * slots;
  guest_fill(kOut, 0xA5, kTextLineBytes + kGuard);
  if (text_format(kOut, format, args) != kOut) std::abort();
  if (std::memchr(guest_host(kOut), 0, kTextLineBytes) == nullptr) std::abort();
  for (u32 i = 0; i < kGuard; ++i)
    if (rd8(kOut + kTextLineBytes + i) != 0xA5) std::abort();
  text_format_number(kOut, rd32(args), data[0]);
  return 0;
}
