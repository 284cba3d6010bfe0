#include "platform/bmp.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/file_io.h"
#include "platform/filesystem.h"

namespace {

// SDL stream over the replacement's stdio stream: the BMP writer seeks back to patch its header,
// and the file appears under its name only once it is whole.
std::FILE* file_of(SDL_RWops* rw) { return static_cast<std::FILE*>(rw->hidden.unknown.data1); }
Sint64 rw_size(SDL_RWops* rw) {
  std::FILE* f = file_of(rw);
  const long at = std::ftell(f);
  if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return end;
}
Sint64 rw_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  const int origin = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
  std::FILE* f = file_of(rw);
  if (std::fseek(f, static_cast<long>(offset), origin) != 0) {
    SDL_SetError("%s", tov_fs_error_text());
    return -1;
  }
  return std::ftell(f);
}
size_t rw_read(SDL_RWops*, void*, size_t, size_t) {
  SDL_SetError("write-only stream");
  return 0;
}
size_t rw_write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  const size_t n = std::fwrite(data, size, count, file_of(rw));
  if (n != count) SDL_SetError("%s", tov_fs_error_text());
  return n;
}
// The stream stays open: the replacement commits or removes it.
int rw_close(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

int tov_bmp_save_rgb565(const char* path, const u16* pixels, int width, int height, int pitch) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceFrom(const_cast<u16*>(pixels), width, height, 16, pitch, 0xF800, 0x07E0, 0x001F, 0);
  if (!surface) return -1;
  char* temporary = nullptr;
  std::FILE* f = tov_fs_replace_begin(path, &temporary);
  int ok = -1;
  if (!f) {
    SDL_SetError("%s", tov_fs_error_text());
  } else if (SDL_RWops* rw = SDL_AllocRW()) {
    rw->size = rw_size;
    rw->seek = rw_seek;
    rw->read = rw_read;
    rw->write = rw_write;
    rw->close = rw_close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = f;
    ok = SDL_SaveBMP_RW(surface, rw, 1);
    if (ok == 0) {
      if (tov_fs_replace_commit(f, temporary, path) != 0) {
        SDL_SetError("%s", tov_fs_error_text());
        ok = -1;
      }
    } else {
      // A failed write: commit would publish a partial file, so the temporary goes.
      std::fclose(f);
      std::remove(temporary);
    }
  } else {
    std::fclose(f);
    std::remove(temporary);
  }
  std::free(temporary);
  SDL_FreeSurface(surface);
  return ok == 0 ? 0 : -1;
}

const char* tov_bmp_error() { return SDL_GetError(); }
