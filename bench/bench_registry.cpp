// The emulated registry beside plain host work of the same kind: a value query beside a map
// lookup, and a value set with the settings file's rewrite beside writing the same bytes.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "runtime/advapi32.h"
#include "runtime/memory.h"

namespace {

namespace fs = std::filesystem;

u32 guest_text(const std::string& s) {
  const u32 a = hle_alloc_guest(static_cast<u32>(s.size() + 1));
  guest_copy_in(a, s.c_str(), s.size() + 1);
  return a;
}

// The game's key with 100 string values.
constexpr int kValues = 100;
const char kKey[] = "Software\\Dorizavov\\Games\\TOV";

std::string value_name(int i) { return "Setting" + std::to_string(i); }
std::string value_text(int i) { return "value number " + std::to_string(i); }

// A registry of its own, kept in a settings file in a folder removed at the end.
struct registry {
  fs::path dir = fs::temp_directory_path() / ("tov-bench-reg-" + std::to_string(::getpid()));
  std::string file = (dir / "settings.reg").string();
  u32 key = 0;
  registry() {
    fs::create_directories(dir);
    hle_reg_clear();
    if (hle_reg_load(file.c_str()) != 0) std::abort();
    for (int i = 0; i < kValues; ++i)
      hle_reg_set_string(kRegCurrentUser, kKey, value_name(i).c_str(), value_text(i).c_str());
    if (hle_reg_flush() != 0) std::abort();
    const u32 out = hle_alloc_guest(4);
    r_RegOpenKeyExA(kRegCurrentUser, guest_text(kKey), 0, 0xF003F, out);
    key = rd32(out);
  }
  ~registry() {
    r_RegCloseKey(key);
    hle_reg_clear();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_RegQueryValueExA(benchmark::State& state) {
  registry r;
  const u32 name = guest_text(value_name(kValues - 1)), type = hle_alloc_guest(4),
            data = hle_alloc_guest(256), size = hle_alloc_guest(4);
  for (auto _ : state) {
    wr32(size, 256);
    benchmark::DoNotOptimize(r_RegQueryValueExA(r.key, name, 0, type, data, size));
  }
}
BENCHMARK(BM_RegQueryValueExA);

struct less_case {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

void BM_RegQueryValueExA_Map(benchmark::State& state) {
  std::map<std::string, std::map<std::string, std::string, less_case>, less_case> keys;
  for (int i = 0; i < kValues; ++i) keys[kKey][value_name(i)] = value_text(i);
  const auto& values = keys.find(kKey)->second;
  const std::string name = value_name(kValues - 1);
  char data[256];
  for (auto _ : state) {
    const auto it = values.find(name);
    std::memcpy(data, it->second.c_str(), it->second.size() + 1);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_RegQueryValueExA_Map);

// Every set rewrites the whole settings file through a temporary file and an atomic replace.
void BM_RegSetValueExA(benchmark::State& state) {
  registry r;
  const u32 name = guest_text(value_name(0)), data = hle_alloc_guest(4);
  u32 n = 0;
  for (auto _ : state) {
    wr32(data, ++n);
    benchmark::DoNotOptimize(r_RegSetValueExA(r.key, name, 0, kRegDword, data, 4));
  }
}
BENCHMARK(BM_RegSetValueExA)->Unit(benchmark::kMicrosecond);

// The same bytes written to a temporary file, flushed to disk and renamed over the file.
void BM_RegSetValueExA_Rewrite(benchmark::State& state) {
  registry r;
  std::stringstream text;
  text << std::ifstream(r.file, std::ios::binary).rdbuf();
  const std::string bytes = text.str(), temporary = r.file + ".tmp";
  for (auto _ : state) {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    ::fsync(fileno(f));
    std::fclose(f);
    std::rename(temporary.c_str(), r.file.c_str());
  }
}
BENCHMARK(BM_RegSetValueExA_Rewrite)->Unit(benchmark::kMicrosecond);

}  // namespace
