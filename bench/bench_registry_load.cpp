// Loading the settings file: 5,000 and 40,000 values, beside reading the same file and
// splitting its lines into a hash map.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "runtime/advapi32.h"

namespace {

namespace fs = std::filesystem;

// Keys of 50 values each under the game's key, strings and numbers alternating.
struct settings_file {
  fs::path dir = fs::temp_directory_path() / ("tov-bench-regload-" + std::to_string(::getpid()));
  // Built from dir, so dir has to stay declared before it: members initialise in declaration
  // order.
  std::string path = (dir / "settings.reg").string();
  explicit settings_file(int values) {
    fs::create_directories(dir);
    // Local to the constructor, so the file is flushed and closed before a benchmark reads it.
    std::ofstream f(path, std::ios::binary);
    for (int i = 0; i < values; ++i) {
      // Value 123 becomes Group2\Value23, so no path repeats and the plain map ends with one entry
      // per value.
      f << "HKEY_CURRENT_USER\\Software\\Dorizavov\\Games\\TOV\\Group" << i / 50 << "\\Value" << i % 50;
      if (i % 2)
        f << "=dword:0x" << std::hex << i << std::dec << "\n";
      else
        f << "=sz:text of value " << i << "\n";
    }
  }
  ~settings_file() {
    hle_reg_clear();
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(dir, ec);
  }
};

void BM_RegistryLoad(benchmark::State& state) {
  settings_file file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Runs inside the timed loop, so its cost counts, as the map's construction and destruction do
    // in the plain loop.
    hle_reg_clear();
    benchmark::DoNotOptimize(hle_reg_load(file.path.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegistryLoad)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_RegistryLoad_Plain(benchmark::State& state) {
  settings_file file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> values;
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    char line[1024];
    // The generated lines are far shorter than the buffer, so each call yields one whole line.
    while (std::fgets(line, sizeof line, f)) {
      const std::string s(line);
      const size_t eq = s.find('=');
      // Splits at the first equals sign; the stored text keeps its type prefix and newline, as in
      // dword:0x1 for value 1.
      if (eq != std::string::npos) values[s.substr(0, eq)] = s.substr(eq + 1);
    }
    std::fclose(f);
    benchmark::DoNotOptimize(values.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegistryLoad_Plain)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
