// The bundle directory and member reader on arbitrary bytes served as the resident bundle:
// whatever the input, every member read stays inside the bundle and the caller's buffer.
#include <cstddef>
#include <cstdint>

#include "game/platform/files.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kImage = 0x10000000;  // the bundle's bytes
constexpr u32 kImageRoom = 1u << 20;
constexpr u32 kBuffer = kImage + kImageRoom;  // one guest page to read into
constexpr u32 kBufferBytes = 4096;
constexpr u32 kRecords = kBuffer + kBufferBytes;

bool g_ready = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_ready) {
    hle_mem_init();
    // The game's data words and the fuzzer's own ranges.
    hle_vm_reserve(0x450000, 0x40000);
    hle_vm_reserve(kImage, kImageRoom + 0x10000);
    g_ready = true;
  }
  if (size > kImageRoom) return 0;
  resident_image = 0;
  guest_copy_in(kImage, data, size);
  if (!file_use_resident(kImage, static_cast<u32>(size))) return 0;
  const u32 record = kRecords, member = kRecords + 16;
  if (!file_open_bundle(0, record, kResidentBundle)) return 0;
  const u32 count = guest_read<bundle_record>(record).count;
  for (u32 n = 0; n <= count + 1 && n < 64; ++n) {
    if (!file_open_member(record, member, n)) continue;
    u32 left = guest_read<open_member>(member).size;
    // Piecewise, as the loader reads, with one read past the member's end.
    for (int piece = 0; piece < 8 && left + kBufferBytes > kBufferBytes; ++piece) {
      const u32 chunk = left < kBufferBytes ? left + 1 : kBufferBytes;
      file_read_member_bytes(member, kBuffer, chunk);
      left = left > chunk ? left - chunk : 0;
    }
    file_close_member(member);
  }
  file_close_bundle(record);
  resident_image = 0;
  return 0;
}
