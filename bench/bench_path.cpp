// Guest path mapping: a data file name resolved through warm cache entries, and the cost of a
// listing being read again after the file system changed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/hle_path.h"

namespace {

namespace fs = std::filesystem;

// A game-like folder with a few hundred files in each data folder.
struct tree {
  fs::path root;
  fs::path saved;
  tree() {
    root = fs::temp_directory_path() / ("tov-bench-" + std::to_string(::getpid()));
    for (const char* d : {"LEV", "MUS", "SFX", "VFX"}) {
      fs::create_directories(root / d);
      for (int i = 0; i < 200; ++i) std::ofstream(root / d / ("TOV" + std::to_string(100 + i) + ".DAT"));
    }
    saved = fs::current_path();
    fs::current_path(root);
  }
  ~tree() {
    fs::current_path(saved);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_MapWarm(benchmark::State& state) {
  tree t;
  char out[kHlePathMax];
  for (auto _ : state) benchmark::DoNotOptimize(hle_host_path("lev\\tov250.dat", out, sizeof out));
}
BENCHMARK(BM_MapWarm);

void BM_MapAfterChange(benchmark::State& state) {
  tree t;
  char out[kHlePathMax];
  for (auto _ : state) {
    hle_path_changed();
    benchmark::DoNotOptimize(hle_host_path("lev\\tov250.dat", out, sizeof out));
  }
}
BENCHMARK(BM_MapAfterChange);

void BM_GuestForm(benchmark::State& state) {
  tree t;
  const std::string host = (t.root / "LEV" / "TOV250.DAT").string();
  char out[kHlePathMax];
  for (auto _ : state) {
    hle_guest_path(host.c_str(), out, sizeof out);
    benchmark::DoNotOptimize(out[0]);
  }
}
BENCHMARK(BM_GuestForm);

}  // namespace
