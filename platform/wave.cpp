/*
 * Turns a WAV from a file or from memory into a malloc'd buffer of 16-bit samples. A file is first
 * read whole, so both sources reach SDL's loader as a memory stream; the result is checked, copied
 * into a buffer sized for the conversion and converted there in place. The output struct is filled
 * only after the steps before it have succeeded.
 */
#include "platform/wave.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"
#include "platform/file_io.h"
#include "platform/filesystem.h"

namespace {

// The whole file in a malloc'd buffer; 0, or -1 with SDL's error text set.
int slurp(const char* path, u8** data, u64* size) {
  const int fd = tov_file_open(path, TOV_OPEN_READ);
  if (fd < 0) return SDL_SetError("cannot open %s: %s", path, tov_fs_error_text());
  u64 cap = 65536, n = 0;
  u8* buf = static_cast<u8*>(std::malloc(cap));
  while (buf) {
    if (n == cap) {
      // Doubling stops at 2 GiB, as the length must fit the int that SDL's memory stream takes; a
      // failed allocation ends in the same error.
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

int tov_wave_load(const char* path, const void* memory, u64 size, tov_wave_pcm* out) {
  // The first comparison is true when both sources are given or neither is.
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
  // SDL has decoded into its own buffer, so the file's bytes can go; for a memory source this
  // frees null.
  std::free(file);
  if (!loaded) {
    std::fprintf(stderr, "[audio] cannot load WAV: %s\n", SDL_GetError());
    return -1;
  }
  const u32 bits = SDL_AUDIO_BITSIZE(spec.format);
  const u32 frame = bits / 8 * spec.channels;
  // The channel and bit checks come first, so frame is not zero when the remainder is taken.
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
  // len_mult is the growth the in-place conversion may need, so the length times it must still fit
  // an int.
  if (cvt.len_mult < 1 || static_cast<u64>(length) * static_cast<u64>(cvt.len_mult) > 0x7FFFFFFF) {
    SDL_FreeWAV(data);
    return wave_error("WAV conversion buffer exceeds supported size");
  }
  u8* buf = static_cast<u8*>(std::malloc(static_cast<size_t>(length) * cvt.len_mult));
  if (!buf) tov_platform_fatal("cannot allocate WAV conversion buffer");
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
  // Counted from the converted length, not the buffer size: 1000 bytes of 8-bit mono become 2000
  // bytes, which is 1000 frames.
  out->frames = static_cast<u32>(cvt.len_cvt) / (spec.channels * 2);
  out->rate = static_cast<u32>(spec.freq);
  return 0;
}
