// Mapping an executable and binding its 200 imports to shims, beside copying the same image
// and looking the same names up in a hash map.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "quiet_stderr.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kImports = 200;
constexpr u32 kImageBase = 0x10000000;
constexpr u32 kIdataRva = 0x1000, kIdataRaw = 0x400;

void put16(std::vector<u8>& b, size_t at, u16 v) { std::memcpy(b.data() + at, &v, 2); }
void put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

// The names of the first 200 kernel32 rows, as an image imports them.
std::vector<std::string> import_names() {
  std::vector<std::string> names;
  for (const char* table : {"win32hle_kernel32", "win32hle_kernel32_ext", "win32hle_kernel32_crt"})
    for (const tov_hle_export* e = hle_table(table); e->name && names.size() < kImports; ++e)
      names.push_back(e->name);
  return names;
}

// A PE32 image of headers and one import section: one descriptor, lookup and address tables,
// the library name and the hint/name entries.
std::vector<u8> build_image(const std::vector<std::string>& names) {
  std::vector<u8> idata(40 + 8 * (kImports + 1));
  const u32 ilt = 40, iat = ilt + 4 * (kImports + 1);
  const u32 dll = static_cast<u32>(idata.size());
  for (char c : std::string("KERNEL32.dll")) idata.push_back(static_cast<u8>(c));
  idata.push_back(0);
  for (u32 i = 0; i < kImports; ++i) {
    if (idata.size() % 2) idata.push_back(0);
    const u32 entry = kIdataRva + static_cast<u32>(idata.size());
    put32(idata, ilt + 4 * i, entry);
    put32(idata, iat + 4 * i, entry);
    idata.push_back(0), idata.push_back(0);  // hint
    for (char c : names[i]) idata.push_back(static_cast<u8>(c));
    idata.push_back(0);
  }
  put32(idata, 0, kIdataRva + ilt);
  put32(idata, 12, kIdataRva + dll);
  put32(idata, 16, kIdataRva + iat);
  const u32 raw_size = (static_cast<u32>(idata.size()) + 0x1FF) & ~0x1FFu;
  idata.resize(raw_size);

  std::vector<u8> b(kIdataRaw, 0);
  b[0] = 'M', b[1] = 'Z';
  put32(b, 0x3C, 0x80);
  std::memcpy(b.data() + 0x80, "PE\0\0", 4);
  const size_t fh = 0x84, opt = fh + 20;
  put16(b, fh + 0, 0x14C);
  put16(b, fh + 2, 1);
  put16(b, fh + 16, 0xE0);
  put16(b, fh + 18, 0x102);
  put16(b, opt + 0, 0x10B);
  put32(b, opt + 16, kIdataRva);
  put32(b, opt + 28, kImageBase);
  put32(b, opt + 32, 0x1000);
  put32(b, opt + 36, 0x200);
  put32(b, opt + 56, kIdataRva + ((raw_size + 0xFFF) & ~0xFFFu));
  put32(b, opt + 60, kIdataRaw);
  put32(b, opt + 92, 16);
  put32(b, opt + 96 + 8, kIdataRva);
  put32(b, opt + 100 + 8, 40);
  const size_t sec = opt + 0xE0;
  std::memcpy(b.data() + sec, ".idata", 6);
  put32(b, sec + 8, raw_size);
  put32(b, sec + 12, kIdataRva);
  put32(b, sec + 16, raw_size);
  put32(b, sec + 20, kIdataRaw);
  put32(b, sec + 36, 0xC0000040);
  b.resize(kIdataRaw + idata.size());
  std::memcpy(b.data() + kIdataRaw, idata.data(), idata.size());
  return b;
}

void register_kernel32() {
  hle_mem_init();
  if (hle_resolve("GetVersion") != 0) return;  // registered by another benchmark
  win32hle_register(hle_table("win32hle_kernel32"));
  win32hle_register(hle_table("win32hle_kernel32_ext"));
  win32hle_register(hle_table("win32hle_kernel32_crt"));
}

void BM_BootAndBind200(benchmark::State& state) {
  tov_reset_all();  // the preferred base free of what earlier benchmarks left in guest memory
  register_kernel32();
  const std::vector<u8> image = build_image(import_names());
  quiet_stderr quiet;  // the loader reports each map and bind
  int unresolved = 0;
  for (auto _ : state) {
    tov_pe_image img{};
    if (recomp_pe_map_buffer("bench.exe", image.data(), image.size(), 0, &img) != 0) {
      state.SkipWithError("the image did not map");
      break;
    }
    unresolved += recomp_pe_bind(&img, hle_resolve);
    hle_vm_release(img.base);
  }
  if (unresolved) state.SkipWithError("imports left unresolved");
}
BENCHMARK(BM_BootAndBind200)->Unit(benchmark::kMicrosecond);

// The same bytes copied and the same names looked up in a hash map of the shim names.
void BM_BootAndBind200_Plain(benchmark::State& state) {
  register_kernel32();
  const std::vector<std::string> names = import_names();
  const std::vector<u8> image = build_image(names);
  std::unordered_map<std::string, u32> shims;
  for (u32 i = 0; i < g_shim_n; ++i) shims.emplace(g_shim[i].name, g_shim[i].va);
  std::vector<u8> mapped(image.size());
  for (auto _ : state) {
    std::memcpy(mapped.data(), image.data(), image.size());
    u32 iat[kImports];
    for (u32 i = 0; i < kImports; ++i) {
      u32 entry;
      std::memcpy(&entry, mapped.data() + kIdataRaw + 40 + 4 * i, 4);
      const char* name = reinterpret_cast<const char*>(mapped.data() + kIdataRaw + (entry - kIdataRva) + 2);
      iat[i] = shims.find(name)->second;
    }
    benchmark::DoNotOptimize(iat);
  }
}
BENCHMARK(BM_BootAndBind200_Plain)->Unit(benchmark::kMicrosecond);

}  // namespace
