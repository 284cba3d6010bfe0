// Loading a settings file with many values in one key (5,000 and 40,000): the time grows with
// the file's size. Beside it, the plain work of reading the same lines into a hash map.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "runtime/advapi32.h"

namespace {

namespace fs = std::filesystem;

// A settings file of n dword values under one key, removed with the object.
struct settings_file {
  fs::path path;
  explicit settings_file(int n)
      : path(fs::temp_directory_path() /
             ("tov-bench-load-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".reg")) {
    std::ofstream out(path);
    for (int i = 0; i < n; ++i)
      out << "HKEY_CURRENT_USER\\Software\\Bench\\Value" << i << "=dword:0x" << i << "\n";
  }
  ~settings_file() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

void BM_SettingsLoad(benchmark::State& state) {
  const settings_file file(static_cast<int>(state.range(0)));
  const std::string path = file.path.string();
  for (auto _ : state) {
    hle_reg_clear();
    if (hle_reg_load(path.c_str()) != 0) std::abort();
  }
  hle_reg_clear();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettingsLoad)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_SettingsLoad_Lines(benchmark::State& state) {
  const settings_file file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> values;
    std::ifstream in(file.path);
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    benchmark::DoNotOptimize(values.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettingsLoad_Lines)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
