// The emulated HeapAlloc/HeapFree pair as the guest calls it (through its table row) and the
// lstr string functions on guest strings.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <cstring>
#include <string>

#include "runtime/hle.h"
#include "runtime/kernel32_memory.h"
#include "runtime/kernel32_strings.h"
#include "runtime/memory.h"

namespace {

// Measures emulated kernel32 calls both as direct C++ calls and as the guest makes them, through
// the function pointer found in the export table. The lookup walks the table to its null name and
// returns null if the name is absent; it runs before the timed loop, so its cost is not measured.
// The string benchmarks place their inputs in guest memory with guest_string and time the emulated
// functions on those addresses, while the C library versions get host pointers to equal strings.
tov_host_fn row(const char* name) {
  for (const tov_hle_export* e = hle_table("win32hle_kernel32"); e->name; ++e) {
    if (std::strcmp(e->name, name) == 0) return e->fn;
  }
  return nullptr;
}

// The extra byte carries the terminator, which the lstr functions need to find the end.
u32 guest_string(const std::string& s) {
  const u32 a = hle_alloc_guest(static_cast<u32>(s.size()) + 1);
  guest_copy_in(a, s.c_str(), s.size() + 1);
  return a;
}

void BM_HeapAllocFreeDirect(benchmark::State& state) {
  const u32 len = static_cast<u32>(state.range(0));
  for (auto _ : state) {
    const u32 p = k_HeapAlloc(1, 0, len);
    benchmark::DoNotOptimize(p);
    k_HeapFree(1, 0, p);
  }
}
BENCHMARK(BM_HeapAllocFreeDirect)->Arg(16)->Arg(1000)->Arg(32000)->Arg(100000);

// Through the stdcall adapter: arguments read from the guest stack, result in EAX.
void BM_HeapAllocFreeShim(benchmark::State& state) {
  const u32 len = static_cast<u32>(state.range(0));
  const tov_host_fn alloc = row("HeapAlloc"), release = row("HeapFree");
  // Starting in the middle of the block leaves room below for pushes and above for the arguments.
  const u32 stack = hle_alloc_guest(0x1000) + 0x800;
  // g_esp is shared machine state, so it is put back after the loop.
  const u32 saved = g_esp;
  for (auto _ : state) {
    wr32(stack, kReturnMarker);
    wr32(stack + 4, 1);
    // Flag 8 is HEAP_ZERO_MEMORY, so this path also asks for cleared memory, unlike the direct
    // benchmark with flags 0.
    wr32(stack + 8, 8);
    wr32(stack + 12, len);
    g_esp = stack;
    alloc();
    const u32 p = g_eax;
    // HeapFree takes heap, flags and pointer, so replacing the third argument turns the same frame
    // into its call.
    wr32(stack + 12, p);
    // A stdcall callee pops its return address and arguments, so the pointer must be set back
    // before the second call.
    g_esp = stack;
    release();
    benchmark::DoNotOptimize(p);
  }
  g_esp = saved;
}
BENCHMARK(BM_HeapAllocFreeShim)->Arg(16)->Arg(1000);

void BM_lstrlenA(benchmark::State& state) {
  const u32 s = guest_string(std::string(static_cast<size_t>(state.range(0)), 'x'));
  for (auto _ : state) benchmark::DoNotOptimize(k_lstrlenA(s));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_lstrlenA)->Arg(8)->Arg(256);

void BM_lstrcpyA(benchmark::State& state) {
  const u32 s = guest_string(std::string(static_cast<size_t>(state.range(0)), 'x'));
  const u32 d = hle_alloc_guest(static_cast<u32>(state.range(0)) + 1);
  for (auto _ : state) benchmark::DoNotOptimize(k_lstrcpyA(d, s));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_lstrcpyA)->Arg(8)->Arg(256);

void BM_lstrcpynA(benchmark::State& state) {
  // These 14 characters stay well under the bound of 260, so the copy is not cut short.
  const u32 s = guest_string("LEV/TOV001.LEV");
  const u32 d = hle_alloc_guest(260);
  for (auto _ : state) benchmark::DoNotOptimize(k_lstrcpynA(d, s, 260));
}
BENCHMARK(BM_lstrcpynA);

void BM_lstrcatA(benchmark::State& state) {
  const u32 s = guest_string("TOV012.MUS");
  const u32 d = hle_alloc_guest(64);
  for (auto _ : state) {
    // Without this reset the string would grow with each pass and overrun the 64 bytes. Two
    // appends of 10 characters use 21 bytes with the terminator.
    wr8(d, 0);
    k_lstrcatA(d, s);
    benchmark::DoNotOptimize(k_lstrcatA(d, s));
  }
}
BENCHMARK(BM_lstrcatA);

void BM_lstrcmpA(benchmark::State& state) {
  // The strings differ only in the last of 28 characters, so the compare has to walk the whole
  // length.
  const u32 a = guest_string("Software\\Dorizavov\\Games\\TOV"),
            b = guest_string("Software\\Dorizavov\\Games\\TOX");
  for (auto _ : state) benchmark::DoNotOptimize(k_lstrcmpA(a, b));
}
BENCHMARK(BM_lstrcmpA);

void BM_lstrcmpiA(benchmark::State& state) {
  // Here most letters also differ in case, so the result depends on folding them up to the last
  // character.
  const u32 a = guest_string("Software\\Dorizavov\\Games\\TOV"),
            b = guest_string("SOFTWARE\\DORIZAVOV\\GAMES\\TOX");
  for (auto _ : state) benchmark::DoNotOptimize(k_lstrcmpiA(a, b));
}
BENCHMARK(BM_lstrcmpiA);

// The C library's compares of the same guest strings.
void BM_strcmp(benchmark::State& state) {
  const char* a = guest_str(guest_string("Software\\Dorizavov\\Games\\TOV"));
  const char* b = guest_str(guest_string("Software\\Dorizavov\\Games\\TOX"));
  for (auto _ : state) {
    // Hiding the pointers from the optimiser keeps it from computing the compare once and reusing
    // the result.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(std::strcmp(a, b));
  }
}
BENCHMARK(BM_strcmp);

void BM_strcasecmp(benchmark::State& state) {
  const char* a = guest_str(guest_string("Software\\Dorizavov\\Games\\TOV"));
  const char* b = guest_str(guest_string("SOFTWARE\\DORIZAVOV\\GAMES\\TOX"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(strcasecmp(a, b));
  }
}
BENCHMARK(BM_strcasecmp);

}  // namespace
