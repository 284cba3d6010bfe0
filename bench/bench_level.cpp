// The level data's hot paths beside memcpy of the same bytes: the set-up of a 40 x 40-block
// map (read from its bundle, fixed up, freed) and streaming a 4 MB member through the pool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/flow/level.h"
#include "game/flow/loader.h"
#include "game/platform/files.h"
#include "runtime/boot.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

namespace fs = std::filesystem;

struct level_bench {
  u32 record = 0, level = 0, words = 0, member_bytes = 0;
  std::vector<u8> bytes;
};

// A machine serving one of the builder's benchmark bundles as the resident bundle.
level_bench serve(const char* name) {
  // The process id in the name gives two benchmark processes running at once separate directories,
  // so neither deletes the other's bundle.
  const fs::path dir = fs::temp_directory_path() / ("tov-bench-level-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cmd =
      "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/flow/make_level.py " + dir.string() + " --bench";
  level_bench b;
  if (std::system(cmd.c_str()) != 0) return b;
  std::ifstream in(dir / name, std::ios::binary);
  // The whole file is held in host memory before the directory goes. The memcpy baselines later
  // use these bytes as their source.
  b.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::error_code ec;
  fs::remove_all(dir, ec);

  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  hle_vm_reserve(0x400000, 0xC0000);
  mach_enter();
  // Both pool sizes are written before loader_init_pool runs at the end of the set-up.
  wr32(pool_total_bytes.addr, 600 * kBlockBytes);
  wr32(pool_first_bytes.addr, 6 * kBlockBytes);
  const u32 image = hle_alloc_guest(static_cast<u32>(b.bytes.size()));
  guest_copy_in(image, b.bytes.data(), b.bytes.size());
  file_use_resident(image, static_cast<u32>(b.bytes.size()));
  b.record = hle_alloc_guest(sizeof(bundle_record));
  file_open_bundle(0, b.record, kResidentBundle);
  b.level = hle_alloc_guest(sizeof(level_data));
  // Two guest words for a queued load: the stream benchmark takes the loaded block address from
  // the first and polls the second until it turns nonzero.
  b.words = hle_alloc_guest(8);
  loader_init_pool();
  mach_leave();
  return b;
}

void BM_LevelSetupMap40x40(benchmark::State& state) {
  level_bench b = serve("map_40x40.bundle");
  mach_enter();
  for (auto _ : state) {
    // The machine is entered once outside the loop, so the time covers only the queueing, the
    // fix-up and the free. Freeing on each pass lets the next one start without a map from the
    // last.
    level_queue_chunks(b.record, b.level, kMemberMap);
    loader_queue(b.record, kMemberMap, b.level + offsetof(level_data, map_blocks),
                 b.level + offsetof(level_data, map));
    level_setup_map(b.level);
    level_free_map(b.level);
  }
  mach_leave();
}
BENCHMARK(BM_LevelSetupMap40x40);

// Baseline: memcpy of the map member's bytes.
void BM_LevelMapBaselineMemcpy(benchmark::State& state) {
  const level_bench b = serve("map_40x40.bundle");
  // Sized before timing starts, so no allocation falls inside the loop.
  std::vector<u8> out(b.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), b.bytes.data(), b.bytes.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LevelMapBaselineMemcpy);

void BM_LoaderStream4MB(benchmark::State& state) {
  const level_bench b = serve("stream_4mb.bundle");
  mach_enter();
  for (auto _ : state) {
    loader_queue(b.record, 1, b.words, b.words + 4);
    while (rd32(b.words + 4) == 0) loader_pump();
    // The blocks go back on every pass; otherwise repeated 4 MB loads would use up the 600-block
    // pool.
    loader_release_blocks(rd32(b.words));
  }
  mach_leave();
  state.SetBytesProcessed(state.iterations() * (4 << 20));
}
BENCHMARK(BM_LoaderStream4MB);

void BM_LoaderStreamBaselineMemcpy(benchmark::State& state) {
  const level_bench b = serve("stream_4mb.bundle");
  std::vector<u8> out(b.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), b.bytes.data(), b.bytes.size());
    benchmark::ClobberMemory();
  }
  // The same 4,194,304 bytes per iteration as the streaming benchmark reports, so the two rates
  // can be read side by side.
  state.SetBytesProcessed(state.iterations() * (4 << 20));
}
BENCHMARK(BM_LoaderStreamBaselineMemcpy);

}  // namespace
