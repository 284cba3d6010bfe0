// The import-shim table: registration, name lookup, the trampoline and the stub for imports
// without an emulation.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

tov_shim_record g_shim[kShimMax];
u32 g_shim_n = 0;
u32 g_pending_shim = 0;
u32 g_last_import_va = 0;
int win32hle_trace = 0;
u32 g_shim_epoch = 0;

namespace {

u32 shim_va(u32 index) { return kShimBase + 16 * index; }

// The names' index: open addressing over twice the table's rows, so that a lookup is a hash and
// a compare or two rather than a compare with every name (the built-in window classes resolve
// theirs each time the window tables are reset, and an image's imports one by one). It holds
// rows 0 .. g_indexed_n - 1, each name's first row.
constexpr u32 kIndexSlots = 4096;
static_assert(kIndexSlots >= 2 * kShimMax && (kIndexSlots & (kIndexSlots - 1)) == 0);
u16 g_index[kIndexSlots];  // row + 1; 0 is a free slot
u32 g_indexed_n = 0;

u32 shim_name_hash(const char* s) {
  u32 h = 2166136261u;  // FNV-1a
  for (; *s != '\0'; ++s) h = (h ^ static_cast<u8>(*s)) * 16777619u;
  return h;
}

void index_add(u32 row) {
  const char* name = g_shim[row].name;
  for (u32 k = shim_name_hash(name);; ++k) {
    u16& slot = g_index[k & (kIndexSlots - 1)];
    if (slot == 0) {
      slot = static_cast<u16>(row + 1);
      return;
    }
    if (std::strcmp(g_shim[slot - 1].name, name) == 0) return;  // an earlier row keeps the name
  }
}

// Brings the index to the table's rows; a table cut short from outside is indexed afresh.
void index_sync() {
  if (g_indexed_n > g_shim_n) {
    std::memset(g_index, 0, sizeof g_index);
    g_indexed_n = 0;
  }
  for (; g_indexed_n < g_shim_n; ++g_indexed_n) index_add(g_indexed_n);
}

u32 append(const char* name, tov_host_fn fn) {
  if (g_shim_n >= kShimMax) hle_fatal("too many shims");
  const u32 i = g_shim_n++;
  // A row without a body would be a null call; it behaves as a stub instead.
  g_shim[i] = tov_shim_record{name, fn ? fn : &hle_unimplemented, shim_va(i)};
  index_sync();
  return g_shim[i].va;
}

const tov_shim_record* find(const char* name) {
  if (name == nullptr) return nullptr;
  index_sync();
  for (u32 k = shim_name_hash(name);; ++k) {
    const u16 slot = g_index[k & (kIndexSlots - 1)];
    if (slot == 0) return nullptr;
    if (std::strcmp(g_shim[slot - 1].name, name) == 0) return &g_shim[slot - 1];
  }
}

// An empty table; names resolved before are looked up again (their addresses may change).
void shims_reset() {
  g_shim_n = 0;
  g_pending_shim = 0;
  g_last_import_va = 0;
  ++g_shim_epoch;
  std::memset(g_index, 0, sizeof g_index);
  g_indexed_n = 0;
}

}  // namespace
TOV_ON_RESET(shims_reset);

namespace {
struct named_table {
  const char* name;
  const tov_hle_export* rows;
};
constexpr u32 kMaxTables = 64;
// Constant-initialised, so registrations of any translation unit find it ready.
constinit named_table g_tables[kMaxTables] = {};
constinit u32 g_table_n = 0;
}  // namespace

tov_hle_table_registrar::tov_hle_table_registrar(const char* name, const tov_hle_export* rows) {
  if (g_table_n == kMaxTables) hle_fatal("too many library tables");
  g_tables[g_table_n++] = {name, rows};
}

const tov_hle_export* hle_table(const char* name) {
  for (u32 i = 0; i < g_table_n; ++i)
    if (std::strcmp(g_tables[i].name, name) == 0) return g_tables[i].rows;
  return nullptr;
}

int win32hle_register(const tov_hle_export* table) {
  if (table == nullptr) return 0;
  int added = 0;
  for (const tov_hle_export* e = table; e->name != nullptr; ++e) {
    append(e->name, e->fn);
    ++added;
  }
  return added;
}

u32 hle_resolve(const char* name) {
  const tov_shim_record* r = find(name);
  return r ? r->va : 0;
}

u32 hle_resolve_or_stub(const char* name) {
  if (name == nullptr) hle_fatal("import without a name");
  if (const tov_shim_record* r = find(name)) return r->va;
  return append(name, &hle_unimplemented);
}

u32 hle_resolve_required(const char* name) {
  const u32 va = hle_resolve(name);
  if (va == 0) hle_fatal("no emulated function named %s", name ? name : "(null)");
  return va;
}

const char* hle_name(u32 va) {
  if (va < kShimBase || (va & 15) != 0) return nullptr;
  const u32 i = (va - kShimBase) / 16;
  return i < g_shim_n ? g_shim[i].name : nullptr;
}

tov_host_fn recomp_lookup_import(u32 va) {
  // Only the exact address of a record is a shim; anything else in the window is not.
  if (va < kShimBase || (va & 15) != 0) return nullptr;
  const u32 i = (va - kShimBase) / 16;
  if (i >= g_shim_n) return nullptr;
  g_last_import_va = va;
  g_cur_import = g_shim[i].name;
  if (win32hle_trace) std::fprintf(stderr, "[hle] %s\n", g_shim[i].name);
  g_pending_shim = i;
  return &shim_entry;
}

void shim_entry() {
  // Threads that run during the yield may resolve other shims; this call keeps its own.
  const u32 i = g_pending_shim;
  if (std::atomic_ref(g_waiters).load(std::memory_order_relaxed) != 0) hle_yield();
  const tov_shim_record& r = g_shim[i];
  g_last_import_va = r.va;
  g_cur_import = r.name;
  r.fn();
}

void hle_unimplemented() {
  const char* name = hle_name(g_last_import_va);
  hle_fatal("unimplemented import %s (0x%08X) called from guest 0x%08X", name ? name : "?", g_last_import_va,
            g_cur_func);
}
