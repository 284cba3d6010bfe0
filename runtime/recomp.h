// Recompiled game functions: the dispatch table of guest entry points, the adapters that
// enter a typed game function from guest transfers, and the helpers for every transfer.
//
// A game function is a typed C++ function; one line beside it registers it at its guest
// address with the convention its description gives:
//     u32 actor_spawn(u32 type, u32 x, u32 y) { ... }
//     RECOMP_CDECL(0x41A2C0, actor_spawn);
//     RECOMP_STDCALL(0x401230, app_window_proc);      // callee pops its arguments
//     RECOMP_REGS(0x40BEEF, pad_read, &tov_register_file::eax,  // arguments in registers
//                 &tov_register_file::ecx);
// Calls between game functions are plain C++ calls. A call through a guest address held in
// data goes through recomp_icall; a call of an emulated Windows function from game or host
// code inside the machine goes through win32_call<"Name">(args...).
#pragma once

#include <initializer_list>

#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/types.h"

struct tov_dispatch_entry {
  u32 va;
  tov_host_fn fn;
};

// The table, assembled from the registrations: sorted by address and unique (a duplicate
// address is a fatal error when the table is built).
const tov_dispatch_entry* recomp_dispatch_table();
u32 recomp_dispatch_count();
tov_host_fn recomp_lookup(u32 va);
tov_host_fn recomp_lookup_manual(u32 va);
tov_host_fn tov_lookup_import(u32 va);

// Registration beside each function; runs during static initialisation.
struct recomp_registrar {
  recomp_registrar(u32 va, tov_host_fn fn, const char* name);
};

// The routine entered at the booted image's entry address (the guest C runtime's start-up),
// whose address only the image header gives. The game registers it during static
// initialisation; every boot then places it at the image's entry, replacing the place an
// earlier boot gave it. Returns the routine set before (tests put theirs back).
struct recomp_entry_routine {
  tov_host_fn fn;
  const char* name;
};
recomp_entry_routine recomp_set_entry_routine(recomp_entry_routine routine);
recomp_entry_routine recomp_get_entry_routine();
// Registers the entry routine at va (none: nothing), in place of an earlier such registration.
void recomp_place_entry_routine(u32 va);

// Routines whose addresses only the booted image's data gives (entries of its tables): each is
// registered with a locator that reads its address; every boot places the located ones
// (0: none) beside the registrations, in place of what an earlier boot placed.
struct recomp_boot_registrar {
  recomp_boot_registrar(u32 (*locate)(), tov_host_fn fn, const char* name);
};
void recomp_place_boot_routines();

// A routine registered at a stand-in address whose true address the build was given: it is
// registered at that address as well (the routine found at the stand-in when the table is built).
struct recomp_alias_registrar {
  recomp_alias_registrar(u32 stand_in, u32 va, const char* name);
};
// The same for a true address that only a slot of the booted image's data holds: every boot reads
// it with `locate`. A slot holding 0, an address outside the image's code or one where another
// routine lives gives one line naming `slot`, and the routine stays at its stand-in alone; so
// does an image too small to hold the slot, silently.
struct recomp_slot {
  bool held;  // the booted image holds the slot
  u32 value;
};
struct recomp_boot_alias_registrar {
  recomp_boot_alias_registrar(recomp_slot (*locate)(), u32 stand_in, const char* slot, const char* name);
};
// The true address the build or the booted image gave the routine at stand_in (0: none).
u32 recomp_true_address(u32 stand_in);

// Where the target of an indirect transfer was read, for the line that stops a transfer to an
// address with no routine: `format` takes the two words (a table's slot, a record's address).
struct recomp_origin {
  const char* format;
  u32 a, b;
};

// Transfer ring for the crash report.
extern u32 g_icall_trace[128];
extern u32 g_icall_from[128];
extern u32 g_icall_trace_idx;
extern u32 g_icall_count;
extern u32 g_backedges;

// Back edge of a recompiled loop: offers the machine every 65,536 iterations.
inline void recomp_backedge() {
  if (++g_backedges > 0xFFFF && recomp_yield_hook) {
    g_backedges = 0;
    recomp_yield_hook();
  }
}

void recomp_rep_movs(u32 dst, u32 src);
void tov_guest_wait();

// Indirect call whose arguments the recompiled caller has pushed already: records the transfer,
// resolves it, pushes the marker and runs the target; ESP is left as the callee leaves it
// (a cdecl caller then removes its arguments). A call to the return marker prints the ICALL
// line and answers EAX = 0 without pushing anything. Returns the guest EAX.
u32 recomp_icall_stacked(u32 target);
// Indirect call through guest address `target` with 32-bit arguments (first argument first).
// Performs the full path: transfer ring, override, dispatch table, import shims, marker.
// ESP is back at its value before the arguments were pushed afterwards, whatever the callee's
// convention. Returns the guest EAX.
u32 recomp_icall(u32 target, std::initializer_list<u32> args = {});
// The same for a target read from a table of the game: a target with no routine is stopped with a
// line that names the table and slot too.
u32 recomp_icall_from(const recomp_origin& origin, u32 target, std::initializer_list<u32> args = {});
// Indirect jump whose stack frame is already laid out (the caller's marker and arguments):
// tail-calls the target; a jump to the return marker just returns.
void recomp_ijump(u32 target);

// Host-to-guest call: enters the machine, saves the registers, pushes the arguments and the
// marker, runs the recompiled function or shim at target, restores the registers, leaves.
u32 hle_call_guest(u32 target, u32 count, const u32* args);
inline u32 hle_call_guest(u32 target, std::initializer_list<u32> args = {}) {
  return hle_call_guest(target, static_cast<u32>(args.size()), args.begin());
}

// --- calling emulated Windows functions by name --------------------------------------------
template <size_t N>
struct hle_name_literal {
  char s[N];
  constexpr hle_name_literal(const char (&x)[N]) {
    for (size_t i = 0; i < N; ++i) s[i] = x[i];
  }
};

// Pseudo address of a shim by exact name; fatal when the table has no such name.
u32 hle_resolve_required(const char* name);

template <hle_name_literal Name>
inline u32 hle_import_va() {
  static u32 va = 0, epoch = 0;
  if (va == 0 || epoch != g_shim_epoch) {
    va = hle_resolve_required(Name.s);
    epoch = g_shim_epoch;
  }
  return va;
}

// From code inside the machine (game code, emulated functions): traced, recorded in the
// transfer ring and offering the machine like the game's own import calls.
template <hle_name_literal Name, class... A>
inline u32 win32_call(A... args) {
  return recomp_icall(hle_import_va<Name>(), {static_cast<u32>(args)...});
}

// From host code inside or outside the machine.
template <hle_name_literal Name, class... A>
inline u32 win32_call_from_host(A... args) {
  return hle_call_guest(hle_import_va<Name>(), {static_cast<u32>(args)...});
}

// --- adapters for game functions -----------------------------------------------------------
template <auto F, u32 VA>
void recomp_cdecl() {
  g_cur_func = VA;
  const u32 esp = g_esp;
  hle_detail::run<F>(esp + 4);
  g_esp = esp + 4;
}

template <auto F, u32 VA>
void recomp_stdcall() {
  g_cur_func = VA;
  const u32 esp = g_esp;
  hle_detail::run<F>(esp + 4);
  g_esp = esp + 4 + 4 * hle_detail::fn_traits<decltype(F)>::argc;
}

namespace hle_detail {
template <u32 tov_register_file::*... Regs>
struct regs_caller {
  template <class R, class... A>
  static R call(R (*f)(A...)) {
    static_assert(sizeof...(A) == sizeof...(Regs), "one register per parameter");
    return f(arg_cast<A>(g_live_regs.*Regs)...);
  }
};
}  // namespace hle_detail

template <auto F, u32 VA, u32 tov_register_file::*... Regs>
void recomp_regs() {
  g_cur_func = VA;
  const u32 esp = g_esp;
  using R = typename hle_detail::fn_traits<decltype(F)>::ret;
  if constexpr (std::is_void_v<R>) {
    hle_detail::regs_caller<Regs...>::call(F);
  } else {
    hle_detail::set_result(hle_detail::regs_caller<Regs...>::call(F));
  }
  g_esp = esp + 4;
}

// Several entry points sharing one body: the body takes the guest address it was entered at,
// sets g_cur_func to it and starts at the matching label.
template <void (*Body)(u32), u32 VA>
void recomp_entry_of() {
  Body(VA);
}

#define RECOMP_REGISTER(va, fn, name) \
  static const recomp_registrar TOV_CAT(tov_recomp_reg_, __LINE__) { va, fn, name }
#define RECOMP_CDECL(va, fn) RECOMP_REGISTER(va, (&recomp_cdecl<fn, va>), #fn)
#define RECOMP_STDCALL(va, fn) RECOMP_REGISTER(va, (&recomp_stdcall<fn, va>), #fn)
// RECOMP_REGS(va, fn, &tov_register_file::eax, &tov_register_file::ecx): parameters from those
// registers of the live file, in order.
#define RECOMP_REGS(va, fn, ...) RECOMP_REGISTER(va, (&recomp_regs<fn, va, __VA_ARGS__>), #fn)
// RECOMP_CDECL_AT_BOOT(locate, fn): a cdecl routine at the address u32 locate() reads at boot.
#define RECOMP_CDECL_AT_BOOT(locate, fn)                                   \
  static const recomp_boot_registrar TOV_CAT(tov_recomp_boot_, __LINE__) { \
    locate, (&recomp_cdecl<fn, 0>), #fn                                    \
  }
// RECOMP_ALIAS_AT_BOOT(locate, stand_in, slot, fn): the routine at stand_in is registered at the
// address recomp_slot locate() reads from the booted image's `slot` as well.
#define RECOMP_ALIAS_AT_BOOT(locate, stand_in, slot, fn)                          \
  static const recomp_boot_alias_registrar TOV_CAT(tov_recomp_alias_, __LINE__) { \
    locate, stand_in, slot, #fn                                                   \
  }
// RECOMP_ENTRY(va, body): one entry point of a shared body void body(u32 entry).
#define RECOMP_ENTRY(va, body) RECOMP_REGISTER(va, (&recomp_entry_of<body, va>), #body)
