// The emulated file functions beside the host calls doing the same work plainly: ReadFile of
// 64 KB beside read, a folder listing beside readdir, path mapping beside stat, and a profile
// lookup beside a line scan.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/kernel32_profile.h"
#include "runtime/memory.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kGenericRead = 0x80000000u, kOpenExisting = 3;

// A folder of its own, removed at the end of the benchmark.
struct folder {
  fs::path path;
  explicit folder(const std::string& name) {
    // The process id keeps concurrent runs apart. Two folders of the same name in one process
    // share a path, so they must not be alive together; BM_ReadFile64K and BM_read64K both use
    // "read".
    path = fs::temp_directory_path() / ("tov-bench-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  // hle_path_changed comes after the removal, since a later run may create the same path again.
  ~folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
    hle_path_changed();
  }
  void files(int n) const {
    // Counting from 10000 gives names of equal length, FILE10000.DAT onwards, and each temporary
    // stream closes its file before the next one opens.
    for (int i = 0; i < n; ++i) std::ofstream(path / ("FILE" + std::to_string(10000 + i) + ".DAT")) << i;
  }
};

// The guest DOS form of a host path, in guest memory.
u32 dos(const fs::path& p) {
  std::string s = p.string();
  // Only the separators change and no drive letter is added: /tmp/a becomes \tmp\a.
  for (char& c : s)
    if (c == '/') c = '\\';
  const u32 a = hle_alloc_guest(static_cast<u32>(s.size() + 1));
  guest_copy_in(a, s.c_str(), s.size() + 1);
  return a;
}

void BM_ReadFile64K(benchmark::State& state) {
  folder f("read");
  std::ofstream(f.path / "DATA.BIN", std::ios::binary) << std::string(64 << 10, 'x');
  const u32 h = k_CreateFileA(dos(f.path / "DATA.BIN"), kGenericRead, 1, 0, kOpenExisting, 0, 0);
  const u32 buffer = hle_alloc_guest(64 << 10), got = hle_alloc_guest(4);
  for (auto _ : state) {
    // Without the rewind, every pass after the first would start at the end of the file and read
    // nothing.
    k_SetFilePointer(h, 0, 0, 0);
    k_ReadFile(h, buffer, 64 << 10, got, 0);
    benchmark::DoNotOptimize(rd32(got));
  }
  k_CloseHandle(h);
  state.SetBytesProcessed(state.iterations() * (64 << 10));
}
BENCHMARK(BM_ReadFile64K);

void BM_read64K(benchmark::State& state) {
  folder f("read");
  std::ofstream(f.path / "DATA.BIN", std::ios::binary) << std::string(64 << 10, 'x');
  const int fd = ::open((f.path / "DATA.BIN").c_str(), O_RDONLY);
  std::vector<char> buffer(64 << 10);
  for (auto _ : state) {
    ::lseek(fd, 0, SEEK_SET);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * (64 << 10));
}
BENCHMARK(BM_read64K);

// FindFirstFileA and FindNextFileA through the whole folder.
void BM_FindFiles(benchmark::State& state) {
  folder f("find");
  f.files(static_cast<int>(state.range(0)));
  const u32 pattern = dos(f.path / "*"), data = hle_alloc_guest(320);
  for (auto _ : state) {
    int n = 0;
    const u32 h = k_FindFirstFileA(pattern, data);
    if (h != 0xFFFFFFFFu) {
      // The first call already delivers an entry, so it is counted before the next is asked for.
      do ++n;
      while (k_FindNextFileA(h, data));
      k_FindClose(h);
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FindFiles)->Arg(500);

void BM_readdir(benchmark::State& state) {
  folder f("find");
  f.files(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // readdir also returns . and .., so 500 files normally count as 502.
    int n = 0;
    DIR* d = ::opendir(f.path.c_str());
    while (::readdir(d)) ++n;
    ::closedir(d);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_readdir)->Arg(500);

// A name given in another letter case than on disk, mapped through the warm listing cache.
void BM_PathMap(benchmark::State& state) {
  folder f("map");
  const int n = static_cast<int>(state.range(0));
  f.files(n);
  // Lower case against the upper-case names on disk: for n = 50 this asks for file10025.dat where
  // FILE10025.DAT exists.
  std::string guest = (f.path / ("file" + std::to_string(10000 + n / 2) + ".dat")).string();
  for (char& c : guest)
    if (c == '/') c = '\\';
  char out[kHlePathMax];
  for (auto _ : state) benchmark::DoNotOptimize(hle_host_path(guest.c_str(), out, sizeof out));
}
BENCHMARK(BM_PathMap)->Arg(50)->Arg(1000)->Arg(5000);

void BM_stat(benchmark::State& state) {
  folder f("map");
  const int n = static_cast<int>(state.range(0));
  f.files(n);
  // The same file as in BM_PathMap, but spelled as on disk, because stat does not try other letter
  // cases itself.
  const std::string host = (f.path / ("FILE" + std::to_string(10000 + n / 2) + ".DAT")).string();
  struct stat st;
  for (auto _ : state) benchmark::DoNotOptimize(::stat(host.c_str(), &st));
}
BENCHMARK(BM_stat)->Arg(50)->Arg(1000)->Arg(5000);

// A 200-line profile: a key of the last section.
std::string profile_text() {
  std::string t;
  // Ten sections of one header and 19 keys make 200 lines. Key18 of Section9 is the last of them,
  // holding "Value 918", so a scan from the top passes every other line first.
  for (int s = 0; s < 10; ++s) {
    t += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 19; ++k)
      t += "Key" + std::to_string(k) + "=Value " + std::to_string(s * 100 + k) + "\r\n";
  }
  return t;
}

void BM_GetPrivateProfileStringA(benchmark::State& state) {
  folder f("profile");
  std::ofstream(f.path / "GAME.INI", std::ios::binary) << profile_text();
  const u32 file = dos(f.path / "GAME.INI"), buffer = hle_alloc_guest(256);
  auto guest = [](const char* s) {
    const u32 a = hle_alloc_guest(static_cast<u32>(std::strlen(s) + 1));
    guest_copy_in(a, s, std::strlen(s) + 1);
    return a;
  };
  const u32 section = guest("Section9"), key = guest("Key18"), def = guest("");
  for (auto _ : state)
    benchmark::DoNotOptimize(k_GetPrivateProfileStringA(section, key, def, buffer, 256, file));
}
BENCHMARK(BM_GetPrivateProfileStringA);

// The same lookup by reading the file and scanning its lines.
void BM_GetPrivateProfileString_Scan(benchmark::State& state) {
  folder f("profile");
  std::ofstream(f.path / "GAME.INI", std::ios::binary) << profile_text();
  const std::string path = (f.path / "GAME.INI").string();
  char value[512];
  for (auto _ : state) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    char line[512];
    bool in_section = false;
    // Cleared so that a lookup that finds nothing does not keep the last pass's value.
    value[0] = 0;
    while (std::fgets(line, sizeof line, fp)) {
      if (line[0] == '[') {
        // Each header line sets the flag anew, so Key18 in Section0 to Section8 is passed over.
        // The lengths 10 and 6 take in the closing bracket and the equals sign, which keeps a
        // longer name such as Section90 from matching.
        in_section = strncasecmp(line, "[Section9]", 10) == 0;
      } else if (in_section && strncasecmp(line, "Key18=", 6) == 0) {
        // Skips the six characters of Key18=. The copy keeps the line's CR LF, because the file is
        // opened in binary mode and fgets retains the newline.
        std::snprintf(value, sizeof value, "%s", line + 6);
        break;
      }
    }
    std::fclose(fp);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_GetPrivateProfileString_Scan);

}  // namespace
