// The executable mapper and binder on arbitrary bytes: whatever the input, nothing may be read
// outside it or written outside the image's own guest range.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

// Knows every name of even length.
u32 resolve(const char* name) { return std::strlen(name) % 2 == 0 ? 0x7F000000u : 0; }

}  // namespace

// The binder keeps the names it composes for ordinal imports for the life of the process (a
// stub record may point at one), which a leak check would count against every input.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hle_mem_init();
  // The last byte chooses between the preferred base and any address.
  const int anywhere = size > 0 && (data[size - 1] & 1);
  tov_pe_image img{};
  if (recomp_pe_map_buffer("fuzz", data, size, anywhere, &img) == 0) {
    recomp_pe_bind(&img, resolve);
    hle_vm_release(img.base);
  }
  return 0;
}
