#include "runtime/services.h"

#include <cstdint>
#include <cstdio>

#include "platform/bmp.h"
#include "platform/crash.h"
#include "platform/desktop.h"
#include "platform/diag_lines.h"
#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

const u64 g_ticks_origin_us = tov_runtime_time_us();

constexpr u32 kReportTransfers = 16;
// The game's exit status for data it refuses.
constexpr int kDataExitStatus = 10;

void write_all(const char* text, size_t n) {
  while (n > 0) {
    const i64 w = tov_file_write(2, text, n);
    if (w <= 0) {
      if (w < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      return;
    }
    text += w;
    n -= static_cast<size_t>(w);
  }
}

// A fault inside the guest reservation (its guard included) is damaged data that slipped past
// the checks: one line naming the guest address, and the game's status for refused data.
bool report_guest_fault(const tov_crash_fault& f) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(f.address), base = reinterpret_cast<uintptr_t>(g_mem_base);
  if (!f.address || !g_mem_base || at < base || at - base >= kGuestReservationBytes) return false;
  char line[128];
  // A host that does not tell a write from a read reports a read.
  const int n = std::snprintf(line, sizeof line,
                              "[data] the game touched guest memory that is not there: %s at 0x%08llX\n",
                              f.write == 1 ? "write" : "read", static_cast<unsigned long long>(at - base));
  write_all(line, static_cast<size_t>(n > 0 && n < static_cast<int>(sizeof line) ? n : 0));
  return true;
}

// Runs on the faulting thread and may interrupt anything, so it formats into its own buffer
// and writes the descriptor directly instead of going through a locked stream.
int crash_report(const tov_crash_fault& f) {
  if (report_guest_fault(f)) return kDataExitStatus;
  const int s = f.signal_number;
  char line[256];
  int n = std::snprintf(line, sizeof line, "\n[tov] signal %d in guest function 0x%08X, import %s\n", s,
                        g_cur_func, g_cur_import ? g_cur_import : "(none)");
  write_all(line, static_cast<size_t>(n > 0 && n < static_cast<int>(sizeof line) ? n : 0));
  const u32 recorded = g_icall_trace_idx;
  for (u32 i = 0; i < recorded && i < kReportTransfers; ++i) {
    const u32 slot = (recorded - 1 - i) % 128;
    n = std::snprintf(line, sizeof line, "[tov] 0x%08X -> 0x%08X\n", g_icall_from[slot], g_icall_trace[slot]);
    write_all(line, static_cast<size_t>(n));
  }
  return 128 + s;
}

}  // namespace

void tov_host_install_diagnostics() {
  tov_diag_install();
  tov_crash_install(crash_report);
}

u32 tov_host_ticks_ms() { return static_cast<u32>((tov_runtime_time_us() - g_ticks_origin_us) / 1000); }

void tov_host_delay(u32 ms) { tov_runtime_sleep_us(static_cast<u64>(ms) * 1000); }

int tov_host_screensaver() { return tov_screensaver_enabled(); }

void tov_host_set_screensaver(int on) { tov_screensaver_enable(on); }

int tov_host_enter_directory(const char* path) {
  if (tov_fs_enter_directory(path) != 0) {
    std::fprintf(stderr, "[tov] cannot enter %s: %s\n", path, tov_fs_error_text());
    return -1;
  }
  return 0;
}

int tov_host_working_directory(char* buffer, u64 size) {
  if (!tov_fs_current_directory(buffer, size)) {
    std::fprintf(stderr, "[tov] cannot resolve working directory: %s\n", tov_fs_error_text());
    return -1;
  }
  return 0;
}

int tov_host_settings_path(char* buffer, u64 size) {
  char folder[4096];
  const int r = tov_fs_preference_folder("tov-recomp", "Tov", folder, sizeof folder);
  if (r == -1) {
    std::fprintf(stderr, "[tov] cannot locate writable settings directory: %s\n", tov_fs_preference_error());
    return -1;
  }
  const int n = r == 0 ? std::snprintf(buffer, size, "%ssettings.reg", folder) : -1;
  if (n < 0 || static_cast<u64>(n) >= size) {
    std::fputs("[tov] settings path is too long\n", stderr);
    return -1;
  }
  return 0;
}

int tov_host_screenshot(const char* path, const u16* pixels, int width, int height, int pitch) {
  if (tov_bmp_save_rgb565(path, pixels, width, height, pitch) != 0) {
    std::fprintf(stderr, "[tov] cannot save screenshot %s: %s\n", path, tov_bmp_error());
    return -1;
  }
  return 0;
}
