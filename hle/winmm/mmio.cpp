/*
 * Serves the guest's mmio calls from a block of guest memory, either a buffer the guest supplied
 * or a whole file loaded at open. Each handle stands for one record of data address, size and
 * position, and reading, seeking, chunk walking and the info calls share that position. Streams
 * are read only. Closing the handle is what releases the record and a block loaded from a file.
 */
#include "hle/winmm/mmio.h"

#include <cstdlib>

#include "hle/winmm/riff.h"
#include "platform/file_io.h"
#include "runtime/handles.h"
#include "runtime/hle_path.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kFourccMem = 0x204D454D;  // "MEM "
constexpr u32 kMmioWrite = 0x1, kMmioReadWrite = 0x2, kMmioCreate = 0x1000;
constexpr u32 kMmioToUpper = 0x10;
constexpr u32 kBadHandle = 1;

struct tov_mmio {
  u32 data;  // guest address
  u32 size;
  u32 position;
  u32 owned;  // read from a file: the data block is ours to free
};

void mmio_close(void* obj) {
  auto* m = static_cast<tov_mmio*>(obj);
  // A buffer the guest passed in stays the guest's; only a block from read_file is released here.
  if (m->owned) hle_free_guest(m->data);
  std::free(m);
}

tov_mmio* object_of(u32 handle) { return static_cast<tov_mmio*>(hle_handle_obj(handle, TOV_HANDLE_MMIO)); }

u32 open_handle(tov_mmio* m) {
  // Registered before the handle is allocated, so no handle from here exists without its closer.
  hle_handle_set_closer(TOV_HANDLE_MMIO, mmio_close);
  return hle_handle_alloc(TOV_HANDLE_MMIO, m);
}

// The whole file in a new guest block of size + 1 bytes; 0 on any failure.
u32 read_file(const char* host, u32* size) {
  const int fd = tov_file_open(host, TOV_OPEN_READ);
  if (fd < 0) return 0;
  u32 block = 0;
  const i64 end = tov_file_seek(fd, 0, 2);
  if (end >= 0 && end < 0x7FFFFFFF && tov_file_seek(fd, 0, 0) == 0) {
    // The extra byte keeps the request above zero for an empty file, so a result of 0 can mean
    // failure alone.
    block = hle_alloc_guest(static_cast<u32>(end) + 1);
    u64 done = 0;
    // A read may deliver less than asked, so the loop resumes at done; an error or early end drops
    // the block rather than return a partial file.
    while (block && done < static_cast<u64>(end)) {
      const i64 got =
          tov_file_read(fd, guest_host(block + static_cast<u32>(done)), static_cast<u64>(end) - done);
      if (got <= 0) {
        hle_free_guest(block);
        block = 0;
      } else {
        done += static_cast<u64>(got);
      }
    }
    *size = static_cast<u32>(end);
  }
  tov_file_close(fd);
  return block;
}

void fill_info(const tov_mmio* m, u32 handle, u32 info) {
  MMIOINFO r{};
  r.cchBuffer = m->size;
  r.pchBuffer = m->data;
  // With data 0x1000, size 0x200 and position 0x40, pchNext is 0x1040 and both end pointers are
  // 0x1200.
  r.pchNext = m->data + m->position;
  r.pchEndRead = r.pchEndWrite = m->data + m->size;
  r.lDiskOffset = m->size;
  r.hmmio = handle;
  guest_write(info, r);
}

// Position of pchNext within the data, at most the size.
void take_next(tov_mmio* m, u32 info) {
  // A pchNext below data wraps to a huge 64-bit value, so it too ends up clamped to size.
  const u64 next = static_cast<u64>(guest_rec<MMIOINFO>(info)->pchNext) - m->data;
  m->position = next < m->size ? static_cast<u32>(next) : m->size;
}

}  // namespace

u32 m_mmioOpenA(u32 name, u32 info, u32 flags) {
  if (info && !guest_span_ok(info, sizeof(MMIOINFO))) return 0;
  MMIOINFO* in = info ? guest_rec<MMIOINFO>(info) : nullptr;
  if (in && in->fccIOProc == kFourccMem && in->pchBuffer != 0) {
    u32 handle = 0;
    auto* m = static_cast<tov_mmio*>(std::calloc(1, sizeof(tov_mmio)));
    if (m && guest_span_ok(in->pchBuffer, in->cchBuffer)) {
      *m = tov_mmio{in->pchBuffer, in->cchBuffer, 0, 0};
      handle = open_handle(m);
    }
    if (handle == 0) std::free(m);
    in->wErrorRet = handle ? 0 : kMMIOERR_FILENOTFOUND;
    return handle;
  }
  u32 handle = 0;
  // A null name or any write or create flag skips the load, and the open fails with handle 0.
  if (!(flags & (kMmioWrite | kMmioReadWrite | kMmioCreate)) && name) {
    char host[kHlePathMax];
    hle_host_path(guest_str(name), host, sizeof host);
    u32 size = 0;
    const u32 data = read_file(host, &size);
    auto* m = data ? static_cast<tov_mmio*>(std::calloc(1, sizeof(tov_mmio))) : nullptr;
    if (m) {
      *m = tov_mmio{data, size, 0, 1};
      handle = open_handle(m);
      if (handle == 0) std::free(m);
    }
    // Without a handle no closer will run, so the loaded block has to be released here.
    if (handle == 0) hle_free_guest(data);
  }
  if (in) in->wErrorRet = handle ? 0 : kMMIOERR_FILENOTFOUND;
  return handle;
}

u32 m_mmioClose(u32 handle, u32) {
  if (object_of(handle) == nullptr) return kBadHandle;
  hle_handle_close(handle);
  return 0;
}

i32 m_mmioRead(u32 handle, u32 buffer, i32 count) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr || count < 0) return -1;
  // Unsigned, so this relies on position never exceeding size.
  const u32 left = m->size - m->position;
  const u32 n = static_cast<u32>(count) < left ? static_cast<u32>(count) : left;
  // Checks the clamped length: with 10 bytes left and a count of 100, only 10 bytes of buffer must
  // be valid.
  if (!guest_span_ok(buffer, n)) return -1;
  if (n) guest_copy_in(buffer, guest_host(m->data + m->position), n);
  m->position += n;
  return static_cast<i32>(n);
}

i32 m_mmioWrite(u32, u32, i32) { return -1; }

i32 m_mmioSeek(u32 handle, i32 offset, i32 origin) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr) return -1;
  const i64 base = origin == 1 ? m->position : origin == 2 ? m->size : 0;
  if (origin < 0 || origin > 2) return -1;
  // Summed in 64 bits so a large offset cannot overflow. With size 100, origin 2 and offset -10
  // the target is 90; a target equal to size is allowed, and a refused seek leaves position alone.
  const i64 target = base + offset;
  if (target < 0 || target > m->size) return -1;
  m->position = static_cast<u32>(target);
  return static_cast<i32>(target);
}

u32 m_mmioDescend(u32 handle, u32 ck, u32 parent, u32 flags) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr) return kBadHandle;
  if (ck == 0 || !guest_span_ok(ck, sizeof(MMCKINFO)) || (parent && !guest_span_ok(parent, sizeof(MMCKINFO))))
    return kMMIOERR_CHUNKNOTFOUND;
  MMCKINFO c = guest_read<MMCKINFO>(ck);
  MMCKINFO p{};
  if (parent) p = guest_read<MMCKINFO>(parent);
  const u32 r =
      tov_riff_descend(guest_host(m->data), m->size, &m->position, &c, parent ? &p : nullptr, flags);
  // The search works on a copy, so a failed one leaves the guest's chunk record as it was.
  if (r == 0) guest_write(ck, c);
  return r;
}

u32 m_mmioAscend(u32 handle, u32 ck, u32) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr) return kBadHandle;
  if (ck == 0 || !guest_span_ok(ck, sizeof(MMCKINFO))) return kMMIOERR_CHUNKNOTFOUND;
  return tov_riff_ascend(m->size, guest_read<MMCKINFO>(ck), &m->position) ? 0 : kMMIOERR_CHUNKNOTFOUND;
}

u32 m_mmioGetInfo(u32 handle, u32 info, u32) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr) return kBadHandle;
  if (info && guest_span_ok(info, sizeof(MMIOINFO))) fill_info(m, handle, info);
  return 0;
}

u32 m_mmioSetInfo(u32 handle, u32 info, u32) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr) return kBadHandle;
  if (info && guest_span_ok(info, sizeof(MMIOINFO))) take_next(m, info);
  return 0;
}

u32 m_mmioAdvance(u32 handle, u32 info, u32) {
  tov_mmio* m = object_of(handle);
  if (m == nullptr) return kBadHandle;
  if (info && guest_span_ok(info, sizeof(MMIOINFO))) {
    // The guest's pchNext must be taken first, since fill_info rewrites the whole record from
    // position.
    take_next(m, info);
    fill_info(m, handle, info);
  }
  return 0;
}

// Accepted without effect, as the data is already wholly in memory.
u32 m_mmioSetBuffer(u32, u32, u32, u32) { return 0; }

u32 m_mmioStringToFOURCCA(u32 text, u32 flags) {
  u32 code = 0;
  // Once a NUL is met no further byte is read and spaces fill the rest: "ab" with the upper-case
  // flag gives 0x20204241, first character lowest.
  bool ended = text == 0;
  for (u32 i = 0; i < 4; ++i) {
    u8 c = ended ? 0 : rd8(text + i);
    if (c == 0) {
      ended = true;
      c = ' ';
    }
    if ((flags & kMmioToUpper) && c >= 'a' && c <= 'z') c = static_cast<u8>(c - 32);
    code |= static_cast<u32>(c) << (8 * i);
  }
  return code;
}
