#include "fixture.h"

namespace shims_test {

u32 g_seen_esp = 0;
const char* g_seen_import = nullptr;
u32 g_seen_pending = 0;

namespace {

void seen() {
  g_seen_esp = g_esp;
  g_seen_import = g_cur_import;
  g_seen_pending = g_pending_shim;
}

// Weights make the argument order visible in the result.
u32 t_add3(u32 a, u32 b, u32 c) {
  seen();
  return a + 10 * b + 100 * c;
}

// Like wsprintfA: two fixed arguments, the variable ones from ESP + 12 on.
u32 t_sum(u32 bias, u32 count, u32 va) {
  seen();
  u32 s = bias;
  for (u32 i = 0; i < count; ++i) s += rd32(va + 4 * i);
  return s;
}

u64 t_wide(u32 lo, u32 hi) {
  seen();
  return (static_cast<u64>(hi) << 32) | lo;
}

void t_nothing() { seen(); }

const tov_hle_export test_shims[] = {
    HLE_EXPORT("test.Add3", 12, t_add3), HLE_EXPORT_VARIADIC("test.Sum", t_sum),
    HLE_EXPORT("test.Wide", 8, t_wide),  HLE_EXPORT("test.Nothing", 0, t_nothing),
    HLE_PENDING("test.Pending"),         HLE_TABLE_END,
};

}  // namespace

// Once per test: the reset between tests empties the table.
void register_tables() {
  if (hle_resolve("test.Add3")) return;
  for (const library_table& t : kLibraryTables) win32hle_register(t.rows);
  win32hle_register(test_shims);
}

}  // namespace shims_test
