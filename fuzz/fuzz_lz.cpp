// The SZDD expander on arbitrary bytes: it must stay inside its buffers (the sanitizers judge)
// and never produce more than the header announces or the stream can hold.
#include <cstdlib>
#include <cstring>

#include "runtime/lz32.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // Most inputs get a valid header, so the fuzzer spends its time in the stream.
  u8* buf = static_cast<u8*>(std::malloc(size + kSzddHeaderSize));
  if (!buf) return 0;
  const bool raw = size > 0 && (data[0] & 1);
  size_t n = size;
  if (raw) {
    std::memcpy(buf, data, size);
  } else {
    static constexpr u8 header[10] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0};
    std::memcpy(buf, header, sizeof header);
    std::memcpy(buf + 10, data, size < 4 ? size : 4);
    if (size < 4) std::memset(buf + 10 + size, 0, 4 - size);
    std::memcpy(buf + kSzddHeaderSize, data + (size < 4 ? size : 4), size < 4 ? 0 : size - 4);
    n = kSzddHeaderSize + (size < 4 ? 0 : size - 4);
  }
  u32 produced = 0;
  if (u8* out = hle_szdd_expand(buf, static_cast<u32>(n), &produced)) {
    u32 announced;
    std::memcpy(&announced, buf + 10, 4);
    if (produced > announced || produced > 9ull * (n - kSzddHeaderSize)) std::abort();
    std::free(out);
  }
  std::free(buf);
  return 0;
}
