#include "platform/bmp.h"

#include <SDL.h>

#include <cstdint>

#include "platform/file_io.h"
#include "platform/filesystem.h"

namespace {

// SDL stream over a host descriptor, so that the BMP writer goes through the file layer.
int fd_of(SDL_RWops* rw) { return static_cast<int>(reinterpret_cast<intptr_t>(rw->hidden.unknown.data1)); }
Sint64 rw_size(SDL_RWops* rw) {
  tov_file_status st;
  return tov_file_stat(fd_of(rw), &st) == 0 ? static_cast<Sint64>(st.size) : -1;
}
Sint64 rw_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  const int origin = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? 1 : 2;
  const i64 r = tov_file_seek(fd_of(rw), offset, origin);
  if (r < 0) SDL_SetError("%s", tov_fs_error_text());
  return r;
}
size_t rw_read(SDL_RWops*, void*, size_t, size_t) {
  SDL_SetError("write-only stream");
  return 0;
}
size_t rw_write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  const int fd = fd_of(rw);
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
  const int r = tov_file_close(fd_of(rw));
  if (r != 0) SDL_SetError("%s", tov_fs_error_text());
  SDL_FreeRW(rw);
  return r == 0 ? 0 : -1;
}

}  // namespace

int tov_bmp_save_rgb565(const char* path, const u16* pixels, int width, int height, int pitch) {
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
  return ok == 0 ? 0 : -1;
}

const char* tov_bmp_error() { return SDL_GetError(); }
