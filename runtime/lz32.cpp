#include "runtime/lz32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"

tov_lz_slot g_lz[kLzSlots];

namespace {

constexpr u8 kSzddSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr u32 kWindowSize = 4096;
constexpr u32 kWindowStart = 0xFF0;

bool is_szdd(const u8* data, u32 length) {
  return length >= kSzddHeaderSize && std::memcmp(data, kSzddSignature, sizeof kSzddSignature) == 0 &&
         data[8] == 'A';
}

tov_lz_slot* slot_of(i32 handle) {
  const i64 index = static_cast<i64>(handle) - kLzHandleBase;
  if (index < 0 || index >= kLzSlots || !g_lz[index].in_use) return nullptr;
  return &g_lz[index];
}

// The whole host file in a new malloc'ed buffer (at least one byte); -1 when it cannot be
// opened or read, -2 when it cannot be held in memory.
int read_whole_file(const char* host, u8** data, u32* size) {
  const int fd = tov_file_open(host, TOV_OPEN_READ);
  if (fd < 0) return -1;
  const i64 end = tov_file_seek(fd, 0, 2);
  if (end < 0 || tov_file_seek(fd, 0, 0) != 0) {
    tov_file_close(fd);
    return -1;
  }
  if (end > 0xFFFFFFFFll) {
    tov_file_close(fd);
    return -2;
  }
  const u32 n = static_cast<u32>(end);
  u8* buf = static_cast<u8*>(std::malloc(n ? n : 1));
  if (!buf) {
    tov_file_close(fd);
    return -2;
  }
  u32 done = 0;
  while (done < n) {
    const i64 r = tov_file_read(fd, buf + done, n - done);
    if (r > 0) {
      done += static_cast<u32>(r);
    } else if (r < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) {
      continue;  // interrupted
    } else {
      break;
    }
  }
  tov_file_close(fd);
  *data = buf;
  *size = done;  // a file that shrank while being read is served as far as it was read
  return 0;
}

// OFSTRUCT as OpenFile leaves it: cBytes, fFixedDisk, then zeros and the path name.
void reset_ofstruct(u32 of, const char* name) {
  OFSTRUCT o{};
  o.cBytes = sizeof o;
  o.fFixedDisk = 1;
  if (name) std::memcpy(o.szPathName, name, std::min<size_t>(std::strlen(name), sizeof o.szPathName - 1));
  guest_write(of, o);
}

}  // namespace

u8* hle_szdd_expand(const u8* data, u32 length, u32* produced) {
  if (!data || !is_szdd(data, length)) return nullptr;
  u32 size;
  std::memcpy(&size, data + 10, 4);
  // A pair of items per input byte at most expands 18 bytes from 2 plus a share of the control
  // byte, so nine times the stream bounds the output whatever the header claims.
  const u64 bound = 9ull * (length - kSzddHeaderSize);
  if (size > bound) size = static_cast<u32>(bound);
  u8* out = static_cast<u8*>(std::malloc(size ? size : 1));
  if (!out) return nullptr;

  u8 window[kWindowSize];
  std::memset(window, 0x20, sizeof window);
  u32 w = kWindowStart;
  u32 in = kSzddHeaderSize;
  u32 n = 0;
  while (in + 1 < length) {
    const u8 control = data[in++];
    for (int bit = 0; bit < 8; ++bit) {
      if (n >= size) goto done;
      if (control & (1u << bit)) {
        const u8 c = data[in++];
        out[n++] = c;
        window[w] = c;
        w = (w + 1) % kWindowSize;
      } else {
        if (in + 1 >= length) goto done;
        const u32 lo = data[in];
        const u32 hi = data[in + 1];
        in += 2;
        const u32 offset = lo + (hi & 0xF0) * 16;
        const u32 count = (hi & 0x0F) + 3;
        for (u32 i = 0; i < count && n < size; ++i) {
          const u8 c = window[(offset + i) % kWindowSize];
          out[n++] = c;
          window[w] = c;
          w = (w + 1) % kWindowSize;
        }
      }
      if (in >= length) goto done;
    }
  }
done:
  *produced = n;
  return out;
}

i32 z_LZOpenFileA(u32 name, u32 ofstruct, u32) {
  const char* guest = guest_str(name);
  if (ofstruct) reset_ofstruct(ofstruct, guest);
  if (!guest) return kLzErrorBadOutHandle;
  char host[kHlePathMax];
  if (!hle_host_path(guest, host, sizeof host)) return kLzErrorBadOutHandle;
  u8* data = nullptr;
  u32 size = 0;
  const int r = read_whole_file(host, &data, &size);
  if (r == -1) return kLzErrorBadOutHandle;
  if (r == -2) return kLzErrorBadInHandle;

  u32 index = 0;
  while (index < kLzSlots && g_lz[index].in_use) ++index;
  if (index == kLzSlots) {
    std::free(data);
    return kLzErrorBadInHandle;
  }
  bool expanded = false;
  if (is_szdd(data, size)) {
    u32 produced = 0;
    if (u8* out = hle_szdd_expand(data, size, &produced)) {
      std::free(data);
      data = out;
      size = produced;
      expanded = true;
    }
  }
  g_lz[index] = {data, size, 0, 1};
  if (hle_filetrace())
    std::fprintf(stderr, "[file] LZOpenFileA \"%s\" -> %u bytes%s\n", guest, size, expanded ? " (SZDD)" : "");
  return static_cast<i32>(kLzHandleBase + index);
}

i32 z_LZRead(i32 handle, u32 buffer, i32 count) {
  tov_lz_slot* s = slot_of(handle);
  if (!s) return kLzErrorBadInHandle;
  // A negative count has no meaning for a read; it is refused rather than turned into a size.
  if (count < 0) return kLzErrorBadValue;
  const u32 left = s->size - s->position;
  const u32 amount = static_cast<u32>(count) < left ? static_cast<u32>(count) : left;
  if (amount == 0) return 0;
  if (!buffer) return kLzErrorRead;
  guest_copy_in(buffer, s->data + s->position, amount);
  s->position += amount;
  return static_cast<i32>(amount);
}

i32 z_LZSeek(i32 handle, i32 offset, i32 origin) {
  tov_lz_slot* s = slot_of(handle);
  if (!s) return kLzErrorBadInHandle;
  const i64 base = origin == 1 ? s->position : origin == 2 ? s->size : 0;
  const i64 target = base + offset;
  if (target < 0 || target > s->size) return kLzErrorBadValue;
  s->position = static_cast<u32>(target);
  return static_cast<i32>(target);
}

u32 z_LZClose(i32 handle) {
  if (tov_lz_slot* s = slot_of(handle)) {
    std::free(s->data);
    *s = {};
  }
  return 0;
}

namespace {
void lz_reset() {
  for (tov_lz_slot& s : g_lz) {
    std::free(s.data);
    s = {};
  }
}
}  // namespace
TOV_ON_RESET(lz_reset);
