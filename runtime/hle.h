// Emulated Windows functions: the typed-function adapters that turn a host function into an
// import-shim table entry, the library tables, the shim table, last error and hle_fatal.
//
// An emulated function is an ordinary typed host function:
//     u32 k_GetTickCount();
//     void k_Sleep(u32 ms);
// and its table row states the Windows argument bytes of the stdcall function:
//     HLE_EXPORT("GetTickCount", 0, k_GetTickCount), HLE_EXPORT("Sleep", 4, k_Sleep)
// A row whose bytes differ from 4 per parameter of the function does not compile. The adapter
// reads the stdcall arguments from the guest stack (the first at ESP + 4, above the return
// marker), calls the function, leaves its result in EAX (EDX:EAX for 64-bit results) and pops
// the marker plus the argument bytes.
// Variadic functions (wsprintfA) use HLE_EXPORT_VARIADIC: their last parameter receives the
// guest address of the first variable argument and only the marker is popped.
//
// Names: an emulated function is its library prefix and the Windows name (k_CreateFileA,
// k__lread, m_timeSetEvent, g_BitBlt); a host global is g_ and a lower-case word (g_mem_base,
// g_shim_n). Every gdi32 name begins with a capital, so g_ and a capital is a gdi32 function,
// g_ and a lower-case letter a host global.
// Predicates answer bool; host functions whose result reports a failure are [[nodiscard]].
#pragma once

#include <cstdarg>
#include <type_traits>
#include <utility>

#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/types.h"

inline constexpr u32 kReturnMarker = 0xDEAD0000u;
inline constexpr u32 kShimBase = 0x7F000000u;
inline constexpr u32 kShimMax = 2048;
// The shims' addresses, 16 bytes apart from kShimBase; no recompiled routine lies there.
inline constexpr bool hle_in_shim_window(u32 va) { return va - kShimBase < 16 * kShimMax; }

// --- fatal errors -------------------------------------------------------------------------
// "[win32hle] FATAL: " + message + newline on standard error, then abort.
[[noreturn]] void hle_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// --- last error (per guest thread) ---------------------------------------------------------
extern constinit thread_local u32 g_last_error;
inline void hle_set_last_error(u32 code) { g_last_error = code; }
inline u32 hle_get_last_error() { return g_last_error; }

// --- the import-shim table -----------------------------------------------------------------
struct tov_hle_export {
  const char* name;
  tov_host_fn fn;
};

struct tov_shim_record {
  const char* name;
  tov_host_fn fn;
  u32 va;
};

extern tov_shim_record g_shim[kShimMax];
extern u32 g_shim_n;
extern u32 g_pending_shim;
extern u32 g_last_import_va;
extern int win32hle_trace;
extern u32 g_shim_epoch;  // advanced when the table is emptied (tests), so cached addresses are stale

int win32hle_register(const tov_hle_export* table);
u32 hle_resolve(const char* name);
u32 hle_resolve_or_stub(const char* name);
const char* hle_name(u32 va);
tov_host_fn recomp_lookup_import(u32 va);
void shim_entry();
void hle_unimplemented();

// A library table registers itself by name where its rows are written:
//     HLE_TABLE(win32hle_user32) = { HLE_EXPORT(...), ..., HLE_TABLE_END };
// The program's start-up registers the tables in the import-shim table in its own fixed order
// (recomp_host_init); hle_table finds one by name (null when the program has none of that name).
struct tov_hle_table_registrar {
  tov_hle_table_registrar(const char* name, const tov_hle_export* rows);
};
const tov_hle_export* hle_table(const char* name);

#define HLE_TABLE(table)                                                          \
  extern const tov_hle_export table[];                                            \
  static const tov_hle_table_registrar TOV_CAT(table, _registrar){#table, table}; \
  const tov_hle_export table[]

// --- typed adapters ------------------------------------------------------------------------
namespace hle_detail {

template <class F>
struct fn_traits;
template <class R, class... A>
struct fn_traits<R (*)(A...)> {
  using ret = R;
  static constexpr u32 argc = sizeof...(A);
};

template <class T>
inline constexpr bool is_guest_arg = std::is_integral_v<T> && sizeof(T) <= 4;

template <class A>
inline A arg_cast(u32 raw) {
  static_assert(is_guest_arg<A>, "guest arguments are 32-bit integers (guest addresses are u32)");
  return static_cast<A>(raw);
}

// Calls f with its arguments read from the guest stack words at base, base + 4, ...
template <class R, class... A, size_t... I>
inline R call_from_stack(R (*f)(A...), u32 base, std::index_sequence<I...>) {
  return f(arg_cast<A>(rd32(base + 4 * static_cast<u32>(I)))...);
}

template <class R>
inline void set_result(R r) {
  if constexpr (sizeof(R) == 8) {
    const u64 v = static_cast<u64>(r);
    g_eax = static_cast<u32>(v);
    g_edx = static_cast<u32>(v >> 32);
  } else {
    static_assert(std::is_integral_v<R> && sizeof(R) <= 4, "results are 32- or 64-bit integers");
    g_eax = static_cast<u32>(r);
  }
}

// Runs f on the stack words at base and stores its result.
template <auto F>
inline void run(u32 base) {
  using T = fn_traits<decltype(F)>;
  using R = typename T::ret;
  if constexpr (std::is_void_v<R>) {
    call_from_stack(F, base, std::make_index_sequence<T::argc>{});
  } else {
    set_result(call_from_stack(F, base, std::make_index_sequence<T::argc>{}));
  }
}

// Variadic: all but the last parameter come from the stack; the last gets the guest address
// of the first variable argument.
template <class R, class... A, size_t... I>
inline R call_variadic(R (*f)(A...), u32 base, std::index_sequence<I...>) {
  return f(arg_cast<A>(I + 1 == sizeof...(A) ? base + 4 * static_cast<u32>(I)
                                             : rd32(base + 4 * static_cast<u32>(I)))...);
}

}  // namespace hle_detail

// stdcall entry: pops the marker and every argument.
template <auto F>
void hle_stdcall() {
  const u32 esp = g_esp;
  hle_detail::run<F>(esp + 4);
  g_esp = esp + 4 + 4 * hle_detail::fn_traits<decltype(F)>::argc;
}

// Variadic entry (cdecl): pops only the marker.
template <auto F>
void hle_variadic() {
  using T = hle_detail::fn_traits<decltype(F)>;
  static_assert(T::argc >= 1, "a variadic function takes the variable-argument address last");
  const u32 esp = g_esp;
  using R = typename T::ret;
  if constexpr (std::is_void_v<R>) {
    hle_detail::call_variadic(F, esp + 4, std::make_index_sequence<T::argc>{});
  } else {
    hle_detail::set_result(hle_detail::call_variadic(F, esp + 4, std::make_index_sequence<T::argc>{}));
  }
  g_esp = esp + 4;
}

// The stdcall entry of a row, once its stated argument bytes match the function's parameters.
template <auto F, u32 ArgBytes>
consteval tov_host_fn hle_stdcall_row() {
  static_assert(ArgBytes == 4 * hle_detail::fn_traits<decltype(F)>::argc,
                "the row's argument bytes differ from its function's parameters (4 bytes each)");
  return &hle_stdcall<F>;
}

#define HLE_EXPORT(name, argbytes, fn) \
  tov_hle_export { name, hle_stdcall_row<fn, argbytes>() }
#define HLE_EXPORT_VARIADIC(name, fn) \
  tov_hle_export { name, &hle_variadic<fn> }
#define HLE_EXPORT_RAW(name, fn) \
  tov_hle_export { name, fn }
#define HLE_TABLE_END \
  tov_hle_export { nullptr, nullptr }
// A row whose emulation is not written yet: calling it is the fatal "unimplemented import".
#define HLE_PENDING(name) \
  tov_hle_export { name, &hle_unimplemented }
