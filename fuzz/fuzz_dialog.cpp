// libFuzzer target for the dialog and menu template readers: any bytes are read or refused,
// never read past, and a template that is read gives items whose creation data lies inside it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hle/user32/user32_periph.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-size copy: a read past the end is an ASan report.
  std::vector<u8> bytes(data, data + size);
  tov_dialog_template t;
  if (hle_dialog_parse(bytes.data(), static_cast<u32>(size), &t) == 0) {
    for (u32 i = 0; i < t.count; ++i) {
      const tov_dialog_item& it = t.items[i];
      if (u64{it.data_offset} + 2 + it.data_size > size) std::abort();
      if (std::strlen(it.cls) > 63 || std::strlen(it.title) > 255) std::abort();
    }
  }
  hle_dialog_free(&t);
  for (tov_user_menu& m : g_menu) m.used = 0;
  const u32 top = hle_menu_parse(bytes.data(), static_cast<u32>(size));
  if (top != 0 && !g_menu[top - 0x4D450000u].used) std::abort();
  for (const tov_user_menu& m : g_menu)
    if (m.count > kUserMenuItems) std::abort();
  return 0;
}
