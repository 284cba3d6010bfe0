// The dispatch table of recompiled entry points and the guest transfers that go through it.
#include "runtime/recomp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/runtime.h"
#include "runtime/dispatch_index.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

u32 g_icall_trace[128];
u32 g_icall_from[128];
u32 g_icall_trace_idx = 0;
u32 g_icall_count = 0;
u32 g_backedges = 0;

namespace {

struct registration {
  tov_dispatch_entry entry;
  const char* name;
};

// Function-local so that registrars in other objects may run first during static
// initialisation; never destroyed, so threads still running at exit can look up.
std::vector<registration>& registrations() {
  static auto* r = new std::vector<registration>;
  return *r;
}

std::vector<tov_dispatch_entry>& table() {
  static auto* t = new std::vector<tov_dispatch_entry>;
  return *t;
}

tov_dispatch_index g_index;
bool g_table_stale = true;
u32 g_table_generation = 1;  // grows with every table built: a thread's last lookup is kept for one

recomp_entry_routine g_entry_routine{nullptr, nullptr};
// The entry routine's place since the last boot; it joins the table beside the registrations.
bool g_entry_placed = false;
registration g_entry_place{};

struct boot_routine {
  u32 (*locate)();
  tov_host_fn fn;
  const char* name;
};
std::vector<boot_routine>& boot_routines() {
  static auto* r = new std::vector<boot_routine>;
  return *r;
}
std::vector<registration> g_boot_placed;

struct alias {
  u32 stand_in, va;
  const char* name;
};
std::vector<alias>& aliases() {
  static auto* r = new std::vector<alias>;
  return *r;
}
struct boot_alias {
  recomp_slot (*locate)();
  u32 stand_in;
  const char* slot;
  const char* name;
};
std::vector<boot_alias>& boot_aliases() {
  static auto* r = new std::vector<boot_alias>;
  return *r;
}
std::vector<alias> g_boot_aliased;

// The routine registered at a stand-in address.
const registration* registered_at(u32 va) {
  for (const registration& r : registrations())
    if (r.entry.va == va) return &r;
  return nullptr;
}

// The entry routine's place belongs to the boot; a reset forgets it as it forgets the boot.
void entry_place_reset() {
  g_entry_placed = false;
  g_boot_placed.clear();
  g_boot_aliased.clear();
  g_table_stale = true;
}
TOV_ON_RESET(entry_place_reset);

void build_table() {
  std::vector<registration> regs = registrations();
  if (g_entry_placed) regs.push_back(g_entry_place);
  regs.insert(regs.end(), g_boot_placed.begin(), g_boot_placed.end());
  for (const std::vector<alias>* list : {&aliases(), &g_boot_aliased})
    for (const alias& a : *list) {
      const registration* r = registered_at(a.stand_in);
      if (r == nullptr)
        hle_fatal("routine %s: nothing is registered at its stand-in 0x%08X", a.name, a.stand_in);
      regs.push_back(registration{tov_dispatch_entry{a.va, r->entry.fn}, a.name});
    }
  std::stable_sort(regs.begin(), regs.end(),
                   [](const registration& a, const registration& b) { return a.entry.va < b.entry.va; });
  for (size_t i = 0; i < regs.size(); ++i) {
    // The lookup takes these as empty and as shims; no routine may live there.
    const u32 va = regs[i].entry.va;
    if (va == 0 || hle_in_shim_window(va))
      hle_fatal("recompiled function %s at reserved address 0x%08X", regs[i].name, va);
    if (i > 0 && va == regs[i - 1].entry.va)
      hle_fatal("two recompiled functions at 0x%08X: %s and %s", regs[i].entry.va, regs[i - 1].name,
                regs[i].name);
  }
  std::vector<tov_dispatch_entry>& t = table();
  t.clear();
  t.reserve(regs.size());
  for (const registration& r : regs) t.push_back(r.entry);
  tov_dispatch_index_build(&g_index, t.data(), static_cast<u32>(t.size()));
  ++g_table_generation;
  g_table_stale = false;
}

inline const std::vector<tov_dispatch_entry>& current_table() {
  if (g_table_stale) build_table();
  return table();
}

inline void record_transfer(u32 target) {
  const u32 slot = g_icall_trace_idx % 128;
  g_icall_trace[slot] = target;
  g_icall_from[slot] = g_cur_func;
  ++g_icall_trace_idx;
  ++g_icall_count;
}

// The last routine a thread's indirect transfer found: walks of one handler call it again and
// again.
struct last_transfer {
  u32 target, generation;
  tov_host_fn fn;
};
thread_local constinit last_transfer t_last_transfer = {0, 0, nullptr};

[[noreturn]] void stop_unresolved(u32 target, const recomp_origin* origin);

inline tov_host_fn resolve_transfer(u32 target, const recomp_origin* origin = nullptr) {
  last_transfer& last = t_last_transfer;
  if (target == last.target && last.generation == g_table_generation && !g_table_stale) return last.fn;
  tov_host_fn fn = recomp_lookup_manual(target);
  // No routine lies in the shim window, so a shim address skips the dispatch lookup.
  if (fn == nullptr && !hle_in_shim_window(target)) {
    fn = recomp_lookup(target);
    if (fn != nullptr)
      last = {target, g_table_generation, fn};  // shims are not kept: their tables change apart
  }
  if (fn == nullptr) fn = recomp_lookup_import(target);
  if (fn == nullptr && target != kReturnMarker) stop_unresolved(target, origin);
  return fn;
}

}  // namespace

recomp_registrar::recomp_registrar(u32 va, tov_host_fn fn, const char* name) {
  registrations().push_back(registration{tov_dispatch_entry{va, fn}, name});
  g_table_stale = true;
}

recomp_entry_routine recomp_set_entry_routine(recomp_entry_routine routine) {
  const recomp_entry_routine before = g_entry_routine;
  g_entry_routine = routine;
  return before;
}

recomp_entry_routine recomp_get_entry_routine() { return g_entry_routine; }

void recomp_place_entry_routine(u32 va) {
  g_entry_placed = g_entry_routine.fn != nullptr;
  g_entry_place = registration{tov_dispatch_entry{va, g_entry_routine.fn}, g_entry_routine.name};
  g_table_stale = true;
}

recomp_boot_registrar::recomp_boot_registrar(u32 (*locate)(), tov_host_fn fn, const char* name) {
  boot_routines().push_back(boot_routine{locate, fn, name});
}

recomp_alias_registrar::recomp_alias_registrar(u32 stand_in, u32 va, const char* name) {
  aliases().push_back(alias{stand_in, va, name});
  g_table_stale = true;
}

recomp_boot_alias_registrar::recomp_boot_alias_registrar(recomp_slot (*locate)(), u32 stand_in,
                                                         const char* slot, const char* name) {
  boot_aliases().push_back(boot_alias{locate, stand_in, slot, name});
}

void recomp_place_boot_routines() {
  g_boot_placed.clear();
  g_boot_aliased.clear();
  for (const boot_routine& r : boot_routines())
    if (const u32 va = r.locate())
      g_boot_placed.push_back(registration{tov_dispatch_entry{va, r.fn}, r.name});
  g_table_stale = true;
  for (const boot_alias& b : boot_aliases()) {
    const recomp_slot slot = b.locate();
    const u32 va = slot.value;
    if (!slot.held || va == b.stand_in) continue;  // nothing to add
    const char* taken = nullptr;
    if (va != 0 && pe_image_code_holds(va)) {
      // Built before this alias joins, so the lookup sees every other routine.
      if (recomp_lookup(va) != nullptr) {
        taken = "another routine";
        for (const registration& r : registrations())
          if (r.entry.va == va) taken = r.name;
        for (const registration& r : g_boot_placed)
          if (r.entry.va == va) taken = r.name;
        for (const alias& a : aliases())
          if (a.va == va) taken = a.name;
        for (const alias& a : g_boot_aliased)
          if (a.va == va) taken = a.name;
      }
    }
    if (va == 0)
      std::fprintf(stderr, "[tov] %s holds 0: %s stays at its stand-in\n", b.slot, b.name);
    else if (!pe_image_code_holds(va))
      std::fprintf(stderr, "[tov] %s holds 0x%08X, outside the executable's code: %s stays at its stand-in\n",
                   b.slot, va, b.name);
    else if (taken != nullptr)
      std::fprintf(stderr, "[tov] %s holds 0x%08X, where %s lives: %s stays at its stand-in\n", b.slot, va,
                   taken, b.name);
    else {
      g_boot_aliased.push_back(alias{b.stand_in, va, b.name});
      g_table_stale = true;
    }
  }
}

u32 recomp_true_address(u32 stand_in) {
  for (const std::vector<alias>* list : {&aliases(), &g_boot_aliased})
    for (const alias& a : *list)
      if (a.stand_in == stand_in) return a.va;
  return 0;
}

const tov_dispatch_entry* recomp_dispatch_table() { return current_table().data(); }

u32 recomp_dispatch_count() { return static_cast<u32>(current_table().size()); }

tov_host_fn recomp_lookup(u32 va) {
  if (g_table_stale) build_table();
  return g_index.find(va);
}

tov_host_fn recomp_lookup_manual(u32) { return nullptr; }

namespace {

void stop_unresolved(u32 target, const recomp_origin* origin) {
  char where[160] = "";
  if (origin != nullptr && origin->format != nullptr) {
    std::snprintf(where, sizeof where, ", read from ");
    const size_t n = std::strlen(where);
    std::snprintf(where + n, sizeof where - n, origin->format, origin->a, origin->b);
  }
  std::fprintf(stderr, "[tov] unresolved guest transfer 0x%08X -> 0x%08X%s\n", g_cur_func, target, where);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

tov_host_fn tov_lookup_import(u32 va) {
  if (tov_host_fn fn = recomp_lookup_import(va)) return fn;
  if (va == kReturnMarker) return nullptr;
  stop_unresolved(va, nullptr);
}

namespace {

// Both forms of the indirect call share this body, inlined into each.
__attribute__((always_inline)) inline u32 icall(u32 target, const recomp_origin* origin = nullptr) {
  record_transfer(target);
  tov_host_fn fn = resolve_transfer(target, origin);
  if (fn == nullptr) {
    std::fprintf(stderr, "ICALL: unresolved VA 0x%08X from 0x%08X\n", target, g_cur_func);
    g_eax = 0;
    return 0;
  }
  guest_push(kReturnMarker);
  const u32 caller = g_cur_func;
  fn();
  g_cur_func = caller;
  return g_eax;
}

}  // namespace

u32 recomp_icall_stacked(u32 target) { return icall(target); }

namespace {

__attribute__((always_inline)) inline u32 icall_with(u32 target, std::initializer_list<u32> args,
                                                     const recomp_origin* origin) {
  const u32 esp = g_esp;
  // The first argument ends lowest; the stack pointer moves once.
  const u32 sp = esp - 4 * static_cast<u32>(args.size());
  u32 at = sp;
  for (const u32 a : args) {
    wr32(at, a);
    at += 4;
  }
  g_esp = sp;
  const u32 result = icall(target, origin);
  g_esp = esp;
  return result;
}

}  // namespace

u32 recomp_icall(u32 target, std::initializer_list<u32> args) { return icall_with(target, args, nullptr); }

u32 recomp_icall_from(const recomp_origin& origin, u32 target, std::initializer_list<u32> args) {
  return icall_with(target, args, &origin);
}

void recomp_ijump(u32 target) {
  record_transfer(target);
  if (tov_host_fn fn = resolve_transfer(target)) fn();
}

void recomp_rep_movs(u32 dst, u32 src) {
  if (dst - src <= 39) {
    // Overlapping forward copy: x86 moves one dword at a time, so the source pattern repeats.
    for (u32 i = 0; i < 40; i += 4) wr32(dst + i, rd32(src + i));
    return;
  }
  u32 block[10];
  for (u32 i = 0; i < 10; ++i) block[i] = rd32(src + 4 * i);
  for (u32 i = 0; i < 10; ++i) wr32(dst + 4 * i, block[i]);
}

void tov_guest_wait() {
  hle_blocking released;
  tov_runtime_sleep_us(1000);
}
