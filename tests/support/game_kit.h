// Test kit for game code: a fake executable image with headers and resources, recorder
// doubles for emulated Windows functions, a virtual clock, and a fixture that runs each test
// inside the machine with the library tables registered.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/types.h"
#include "support/guest.h"

struct tov_renderer_backend;

namespace tov_test {

// A fake executable image: reserves [base, base + size) like the mapped TOV.exe, writes the
// PE headers the module table reads (entry, SizeOfImage, resource directory), and keeps a
// resource directory of string tables and raw resources in the image's last 64 KB. install()
// makes it the main module and the booted image (g_img), so LoadStringA, FindResourceA and
// the start-up's image checks see it. Tables and texts go anywhere below the resource area
// with the bytes / u32_at / str helpers of fake_image.
class game_image : public fake_image {
 public:
  static constexpr u32 kResourceArea = 0x10000;

  explicit game_image(u32 base = 0x400000, u32 size = 0xC0000, u32 entry = 0x401000);
  u32 entry() const { return entry_; }
  // String `id` of the string table (rewritten on every change).
  game_image& string(u32 id, const std::string& text);
  // A raw resource of an integer type and id.
  game_image& resource(u32 type, u32 id, const std::vector<u8>& data);
  // Main module (guest path "C:\\TOV\\TOV.exe") and booted image.
  game_image& install();

 private:
  void write_resources();
  u32 entry_;
  std::map<u32, std::string> strings_;
  std::map<std::pair<u32, u32>, std::vector<u8>> raw_;
};

// One recorded call of an emulated function.
struct shim_call {
  std::string name;
  std::vector<u32> args;
  int thread;  // guest thread id of the caller
};

// Recorder doubles: replaces emulated functions by name for the lifetime of this object and
// logs every call with its arguments. A double reads `argc` stdcall arguments (the guest's
// values, as the caller pushed them) and answers with its behaviour's result in EAX; watch()
// logs and then runs the real function. A name missing from the shim table is added (as a
// stub) so that game code calling it finds the double. The destructor puts every replaced
// function back. Behaviours run inside the machine and may call guest code or other shims.
class shim_doubles {
 public:
  using behaviour = std::function<u32(const std::vector<u32>& args)>;

  shim_doubles();
  ~shim_doubles();
  shim_doubles(const shim_doubles&) = delete;
  shim_doubles& operator=(const shim_doubles&) = delete;

  // stdcall double: the arguments are removed on return. An empty behaviour answers 0.
  shim_doubles& replace(const char* name, u32 argc, behaviour fn = {});
  shim_doubles& answer(const char* name, u32 argc, u32 result);
  // cdecl double (wsprintfA): `argc` arguments are logged, the caller removes them; the
  // behaviour gets one more element, the guest address of the arguments after those.
  shim_doubles& replace_cdecl(const char* name, u32 argc, behaviour fn = {});
  // Logs the calls, then runs the real function.
  shim_doubles& watch(const char* name, u32 argc);

  std::vector<shim_call> calls() const;
  std::vector<shim_call> calls_of(const std::string& name) const;
  // The names of the calls in order, only those among `names` when it is not empty.
  std::vector<std::string> sequence(const std::vector<std::string>& names = {}) const;
  void clear();

 private:
  friend struct shim_doubles_access;
  int install(const char* name, u32 argc, u32 pop, bool pass_through, behaviour fn);
  mutable std::mutex lock_;
  std::vector<shim_call> calls_;
  std::vector<int> slots_;
};

// A virtual clock behind timeGetTime, GetTickCount, QueryPerformanceCounter and
// QueryPerformanceFrequency (microseconds) and Sleep. Sleep(ms) records the request, runs
// on_sleep (a test may advance the clock itself or change guest state there), advances the
// clock by ms and gives the machine up once, so other guest threads run even under Sleep(0).
class virtual_clock {
 public:
  explicit virtual_clock(shim_doubles& doubles, u32 start_ms = 100000);
  u32 now_ms() const;
  void advance_ms(u32 ms);
  void set_ms(u32 ms);
  std::vector<u32> sleeps() const;
  std::function<void(u32 ms)> on_sleep;

 private:
  mutable std::mutex lock_;
  u64 now_us_;
  std::vector<u32> sleeps_;
};

// Each test on a fresh address space, module table and registry, with the library tables
// registered and the test thread inside the machine.
class GameTest : public GuestTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A zeroed guest scratch block of n bytes, alive until the test ends.
  u32 scratch(u32 n);
  // A guest copy of the text (with its terminator).
  u32 text(const std::string& s);
};

// The renderer backend every GameTest opens (headless, presenting nowhere).
const tov_renderer_backend* quiet_renderer();

// Registers the 13 library tables once per process (the shim addresses stay the same).
void ensure_shim_tables();

}  // namespace tov_test
