#include "runtime/services.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"

namespace {

const u64 g_ticks_origin_us = tov_runtime_time_us();

constexpr int kAbortNumber = 22;  // the abort signal's number in the crash report and the status
constexpr u32 kReportTransfers = 16;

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

// Runs on the faulting thread and may interrupt anything, so it formats into its own buffer
// and writes the descriptor directly instead of going through a locked stream.
[[noreturn]] void crash(int host_signal) {
  const int s = host_signal == SIGABRT ? kAbortNumber : host_signal;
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
  _exit(128 + s);
}

// A host stack overflow still gets its report.
alignas(16) char g_crash_stack[65536];

// SDL stream over a host descriptor, so that the BMP writer goes through the file layer.
Sint64 rw_size(SDL_RWops* rw) {
  tov_file_status st;
  return tov_file_stat(static_cast<int>(reinterpret_cast<intptr_t>(rw->hidden.unknown.data1)), &st) == 0
             ? static_cast<Sint64>(st.size)
             : -1;
}
Sint64 rw_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  const int origin = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? 1 : 2;
  const i64 r =
      tov_file_seek(static_cast<int>(reinterpret_cast<intptr_t>(rw->hidden.unknown.data1)), offset, origin);
  if (r < 0) SDL_SetError("%s", tov_fs_error_text());
  return r;
}
size_t rw_read(SDL_RWops*, void*, size_t, size_t) {
  SDL_SetError("write-only stream");
  return 0;
}
size_t rw_write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(rw->hidden.unknown.data1));
  const u8* p = static_cast<const u8*>(data);
  u64 left = static_cast<u64>(size) * count;
  while (left > 0) {
    const i64 w = tov_file_write(fd, p, left);
    if (w < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
    if (w <= 0) {
      SDL_SetError("%s", w < 0 ? tov_fs_error_text() : "short write");
      break;
    }
    p += w;
    left -= static_cast<u64>(w);
  }
  return size ? (static_cast<u64>(size) * count - left) / size : 0;
}
int rw_close(SDL_RWops* rw) {
  const int r = tov_file_close(static_cast<int>(reinterpret_cast<intptr_t>(rw->hidden.unknown.data1)));
  if (r != 0) SDL_SetError("%s", tov_fs_error_text());
  SDL_FreeRW(rw);
  return r == 0 ? 0 : -1;
}

// The whole file in a malloc'd buffer; 0, or -1 with SDL's error text set.
int slurp(const char* path, u8** data, u64* size) {
  const int fd = tov_file_open(path, TOV_OPEN_READ);
  if (fd < 0) return SDL_SetError("cannot open %s: %s", path, tov_fs_error_text());
  u64 cap = 65536, n = 0;
  u8* buf = static_cast<u8*>(std::malloc(cap));
  while (buf) {
    if (n == cap) {
      u8* grown = cap < 0x80000000ull ? static_cast<u8*>(std::realloc(buf, cap * 2)) : nullptr;
      if (!grown) break;
      buf = grown;
      cap *= 2;
    }
    const i64 got = tov_file_read(fd, buf + n, cap - n);
    if (got < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
    if (got < 0) {
      SDL_SetError("cannot read %s: %s", path, tov_fs_error_text());
      std::free(buf);
      tov_file_close(fd);
      return -1;
    }
    if (got == 0) {
      tov_file_close(fd);
      *data = buf;
      *size = n;
      return 0;
    }
    n += static_cast<u64>(got);
  }
  std::free(buf);
  tov_file_close(fd);
  return SDL_SetError("%s is too large", path);
}

int wave_error(const char* text) {
  std::fprintf(stderr, "[audio] %s\n", text);
  return -1;
}

}  // namespace

void tov_host_install_diagnostics() {
  stack_t alt{};
  alt.ss_sp = g_crash_stack;
  alt.ss_size = sizeof g_crash_stack;
  sigaltstack(&alt, nullptr);
  struct sigaction sa {};
  sa.sa_handler = crash;
  sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGSEGV, SIGABRT, SIGFPE}) sigaction(s, &sa, nullptr);
}

u32 tov_host_ticks_ms() { return static_cast<u32>((tov_runtime_time_us() - g_ticks_origin_us) / 1000); }

void tov_host_delay(u32 ms) { tov_runtime_sleep_us(static_cast<u64>(ms) * 1000); }

int tov_host_screensaver() { return SDL_IsScreenSaverEnabled() ? 1 : 0; }

void tov_host_set_screensaver(int on) {
  if (on)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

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
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceFrom(const_cast<u16*>(pixels), width, height, 16, pitch, 0xF800, 0x07E0, 0x001F, 0);
  int ok = -1;
  if (surface) {
    const int fd = tov_file_open(path, TOV_OPEN_WRITE | TOV_OPEN_CREATE | TOV_OPEN_TRUNCATE);
    if (fd < 0) {
      SDL_SetError("%s", tov_fs_error_text());
    } else if (SDL_RWops* rw = SDL_AllocRW()) {
      rw->size = rw_size;
      rw->seek = rw_seek;
      rw->read = rw_read;
      rw->write = rw_write;
      rw->close = rw_close;
      rw->type = SDL_RWOPS_UNKNOWN;
      rw->hidden.unknown.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
      ok = SDL_SaveBMP_RW(surface, rw, 1);
    } else {
      tov_file_close(fd);
    }
    SDL_FreeSurface(surface);
  }
  if (ok != 0) {
    std::fprintf(stderr, "[tov] cannot save screenshot %s: %s\n", path, SDL_GetError());
    return -1;
  }
  return 0;
}

int tov_host_load_wave(const char* path, const void* memory, u64 size, tov_wave_pcm* out) {
  if ((path == nullptr) == (memory == nullptr) || (memory && size > 0x7FFFFFFF))
    return wave_error("invalid WAV source");
  u8* file = nullptr;
  SDL_RWops* rw = nullptr;
  if (path) {
    u64 n = 0;
    if (slurp(path, &file, &n) == 0) rw = SDL_RWFromConstMem(file, static_cast<int>(n > 0x7FFFFFFF ? 0 : n));
  } else {
    rw = SDL_RWFromConstMem(memory, static_cast<int>(size));
  }
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  const bool loaded = rw && SDL_LoadWAV_RW(rw, 1, &spec, &data, &length);
  std::free(file);
  if (!loaded) {
    std::fprintf(stderr, "[audio] cannot load WAV: %s\n", SDL_GetError());
    return -1;
  }
  const u32 bits = SDL_AUDIO_BITSIZE(spec.format);
  const u32 frame = bits / 8 * spec.channels;
  if ((spec.channels != 1 && spec.channels != 2) || bits == 0 || bits % 8 != 0 || spec.freq <= 0 ||
      length == 0 || length % frame != 0) {
    SDL_FreeWAV(data);
    return wave_error("unsupported WAV format or length");
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, spec.channels, spec.freq) <
      0) {
    SDL_FreeWAV(data);
    std::fprintf(stderr, "[audio] cannot convert WAV: %s\n", SDL_GetError());
    return -1;
  }
  if (cvt.len_mult < 1 || static_cast<u64>(length) * static_cast<u64>(cvt.len_mult) > 0x7FFFFFFF) {
    SDL_FreeWAV(data);
    return wave_error("WAV conversion buffer exceeds supported size");
  }
  u8* buf = static_cast<u8*>(std::malloc(static_cast<size_t>(length) * cvt.len_mult));
  if (!buf) hle_fatal("cannot allocate WAV conversion buffer");
  std::memcpy(buf, data, length);
  SDL_FreeWAV(data);
  cvt.buf = buf;
  cvt.len = static_cast<int>(length);
  if (SDL_ConvertAudio(&cvt) != 0) {
    std::free(buf);
    std::fprintf(stderr, "[audio] WAV conversion failed: %s\n", SDL_GetError());
    return -1;
  }
  out->samples = reinterpret_cast<i16*>(buf);
  out->channels = spec.channels;
  out->frames = static_cast<u32>(cvt.len_cvt) / (spec.channels * 2);
  out->rate = static_cast<u32>(spec.freq);
  return 0;
}
