// SHA-256: 2 MiB in memory beside OpenSSL's EVP digest, and the executable digest against
// sha256sum on the same 64 MiB file, in the same run; wall-clock time for the file, since
// sha256sum runs in a child process.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "frontend/sha256.h"
#include "platform/filesystem.h"

namespace {

// Two fixtures, a temporary file and an in-memory string, are built on first use from fixed random
// seeds, so every run hashes the same bytes and the building stays outside the timed loops. The
// memory pair hashes one shared buffer. The file pair turns a path into hex text, once in process
// and once through a shell pipe. After its loop the in-process file benchmark checks its last
// digest against the tool's, so a wrong hash shows as an error, not as a speed.
constexpr size_t kFileSize = 64u << 20;

// Made once per run and removed at exit.
const std::string& sample_file() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tov-bench-sha256.bin").string();
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    std::mt19937_64 rng(1);
    std::string block(1 << 20, '\0');
    // Whole blocks only: 64 passes of 1 MiB give exactly kFileSize. A size that is no multiple of
    // the block would overshoot, and the byte rates reported from kFileSize would be off.
    for (size_t done = 0; done < kFileSize; done += block.size()) {
      for (size_t i = 0; i < block.size(); i += 8) {
        const u64 v = rng();
        std::memcpy(block.data() + i, &v, 8);
      }
      f.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // The handler builds the path again because atexit takes a plain function, so the lambda can
    // capture nothing. The static string would not serve either: its construction ends after this
    // registration, so it is destroyed before the handler runs.
    std::atexit(
        [] { std::filesystem::remove((std::filesystem::temp_directory_path() / "tov-bench-sha256.bin")); });
    return p;
  }();
  return path;
}

// Hashes the file the way the executable check does: 8 KB reads through the file layer.
std::string tov_digest(const std::string& path) {
  const int fd = tov_file_open(path.c_str(), TOV_OPEN_READ);
  if (fd < 0) return "";
  tov_sha256 c;
  tov_sha256_init(&c);
  u8 piece[8192];
  i64 n;
  while ((n = tov_file_read(fd, piece, sizeof piece)) > 0) tov_sha256_update(&c, piece, static_cast<u64>(n));
  tov_file_close(fd);
  u8 d[32];
  // Two hex digits for each of the 32 bytes, plus the terminator.
  char hex[65];
  tov_sha256_final(&c, d);
  tov_sha256_hex(d, hex);
  return hex;
}

std::string sha256sum_digest(const std::string& path) {
  std::FILE* p = popen(("sha256sum '" + path + "'").c_str(), "r");
  if (!p) return "";
  // The tool prints the digest first and the file name after it, so reading 64 characters keeps
  // just the digest.
  char out[65] = {};
  const size_t got = std::fread(out, 1, 64, p);
  pclose(p);
  return std::string(out, got);
}

const std::string& memory_sample() {
  static const std::string data = [] {
    std::string d(2u << 20, '\0');
    std::mt19937_64 rng(2);
    for (size_t i = 0; i < d.size(); i += 8) {
      const u64 v = rng();
      std::memcpy(d.data() + i, &v, 8);
    }
    return d;
  }();
  return data;
}

void BM_Sha256Memory(benchmark::State& state) {
  const std::string& data = memory_sample();
  u8 d[32];
  for (auto _ : state) {
    tov_sha256 c;
    tov_sha256_init(&c);
    tov_sha256_update(&c, data.data(), data.size());
    tov_sha256_final(&c, d);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Sha256Memory)->Unit(benchmark::kMicrosecond);

void BM_Sha256Memory_OpenSSL(benchmark::State& state) {
  const std::string& data = memory_sample();
  unsigned char d[32];
  unsigned int len = 0;
  // One context serves every pass, since EVP_DigestInit_ex starts it afresh; its allocation is not
  // timed.
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, d, &len);
    benchmark::DoNotOptimize(d);
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Sha256Memory_OpenSSL)->Unit(benchmark::kMicrosecond);

void BM_TovSha256File(benchmark::State& state) {
  const std::string& path = sample_file();
  std::string digest;
  for (auto _ : state) {
    digest = tov_digest(path);
    benchmark::DoNotOptimize(digest);
  }
  if (digest != sha256sum_digest(path)) state.SkipWithError("digest differs from sha256sum");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_TovSha256File)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256sumFile(benchmark::State& state) {
  const std::string& path = sample_file();
  for (auto _ : state) {
    std::string digest = sha256sum_digest(path);
    // popen succeeds once the shell starts, even when the tool is missing, so the length of the
    // output is what reveals a failure.
    if (digest.size() != 64) state.SkipWithError("sha256sum did not run");
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_Sha256sumFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
