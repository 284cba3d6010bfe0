// Emulated kernel32: file-mapping objects and their views in guest memory.
#include <cstdio>
#include <new>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "platform/virtual_memory.h"
#include "runtime/guest_mem.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/kernel32_file.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"

namespace {

// Guest file mappings are reference-counted objects that hold a duplicate of the file's
// descriptor, or none when they are backed by memory alone. Creating a mapping maps nothing yet:
// k_MapViewOfFile reserves a guest range, lays the file over it if there is one, and notes the
// range in g_views so that k_UnmapViewOfFile can recognise and release it. hle_mapping_acquire is
// a separate path that gives a memory-backed mapping one shared guest block, made on first use and
// kept until the last reference goes.
constexpr u32 kPageReadWrite = 4;
constexpr u32 kPageWriteCopy = 8;
constexpr u32 kFileMapCopy = 1;

struct tov_view_slot {
  u32 address;  // 0 = free
  u32 size;
};

tov_view_slot g_views[64];

// The handle holds one reference and each successful hle_mapping_acquire adds one, so closing the
// handle while a caller still uses the block leaves both alive.
void drop_reference(tov_file_mapping* m) {
  if (--m->references > 0) return;
  if (m->fd >= 0) tov_file_close(m->fd);
  hle_free_guest(m->block);
  delete m;
}

void mapping_closer(void* object) { drop_reference(static_cast<tov_file_mapping*>(object)); }

// The views lived in guest ranges that the guest memory reset releases.
void views_reset() {
  for (tov_view_slot& v : g_views) v = {};
}
TOV_ON_RESET(views_reset);

}  // namespace

u32 k_CreateFileMappingA(u32 file, u32 /*security*/, u32 protection, u32 size_high, u32 size_low,
                         u32 /*name*/) {
  // The static initialiser runs once, on the first call, so the closer is in place before this
  // function allocates its first handle.
  static const bool closer_set = (hle_handle_set_closer(TOV_HANDLE_FILE_MAPPING, mapping_closer), true);
  (void)closer_set;
  u64 size = static_cast<u64>(size_high) << 32 | size_low;
  int source = -1;
  if (file != kInvalidHandleValue) {
    source = hle_file_fd(file);
    if (source < 0) {
      hle_set_last_error(kErrorInvalidHandle);
      return 0;
    }
  }
  int fd = -1;
  if (source < 0) {
    if (size == 0) {
      hle_set_last_error(kErrorFileInvalid);
      return 0;
    }
  } else {
    tov_file_status st{};
    if (tov_file_stat(source, &st) != 0) {
      hle_set_last_error(kErrorInvalidHandle);
      return 0;
    }
    // A size of 0 asks for the whole file; an empty file leaves it at 0 and is refused.
    if (size == 0) size = st.size;
    if (size == 0) {
      hle_set_last_error(kErrorFileInvalid);
      return 0;
    }
    // With a descriptor of its own, the mapping stays usable after the guest closes the file
    // handle.
    fd = tov_file_duplicate(source);
    if (fd < 0) {
      hle_set_last_error(hle_file_error_code());
      return 0;
    }
  }
  tov_file_mapping* m = new (std::nothrow) tov_file_mapping{};
  if (!m) {
    if (fd >= 0) tov_file_close(fd);
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  m->fd = fd;
  m->size = size;
  m->writable = protection == kPageReadWrite || protection == kPageWriteCopy;
  m->copy_on_write = protection == kPageWriteCopy;
  m->references = 1;
  const u32 h = hle_handle_alloc(TOV_HANDLE_FILE_MAPPING, m);
  if (!h) {
    // References is already 1 here, so this drop closes the descriptor and deletes the object.
    drop_reference(m);
    return 0;
  }
  hle_set_last_error(kErrorSuccess);
  return h;
}

u32 k_MapViewOfFile(u32 mapping, u32 access, u32 offset_high, u32 offset_low, u32 count) {
  tov_file_mapping* m = static_cast<tov_file_mapping*>(hle_handle_obj(mapping, TOV_HANDLE_FILE_MAPPING));
  const u64 offset = static_cast<u64>(offset_high) << 32 | offset_low;
  if (!m || offset >= m->size) {
    hle_set_last_error(kErrorInvalidHandle);
    return 0;
  }
  // The offset is below the size, so this cannot wrap. With size 0x5000 and offset 0x1000 the rest
  // is 0x4000: a count of 0 maps all of it, a count of 0x4001 is refused.
  const u64 rest = m->size - offset;
  u64 length = count ? count : rest;
  if (length > rest || length > 0xFFFFFFFFull) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  const u32 address = hle_vm_reserve(0, static_cast<u32>(length));
  if (!address) {
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  if (m->fd >= 0) {
    // A write-copy mapping never writes back to its file, whatever the view asks for.
    const int copy = access == kFileMapCopy || m->copy_on_write;
    if (tov_vm_map_file(guest_host(address), length, m->fd, offset, m->writable && !copy, copy) != 0) {
      // The range is not in g_views yet, so it has to be given back here.
      hle_vm_release(address);
      hle_set_last_error(kErrorNotEnoughMemory);
      return 0;
    }
  }
  for (tov_view_slot& v : g_views) {
    if (v.address == 0) {
      v = {address, static_cast<u32>(length)};
      break;
    }
  }
  return address;
}

u32 k_UnmapViewOfFile(u32 address) {
  // Address 0 marks a free slot, so without this test a null address would match one.
  if (address == 0) return 0;
  for (tov_view_slot& v : g_views) {
    if (v.address == address) {
      hle_vm_release(address);
      v = {};
      return 1;
    }
  }
  return 0;
}

tov_file_mapping* hle_mapping_acquire(u32 handle, u32 offset, u32 count, u32* address) {
  tov_file_mapping* m = static_cast<tov_file_mapping*>(hle_handle_obj(handle, TOV_HANDLE_FILE_MAPPING));
  // Testing the offset first keeps the subtraction from wrapping. An offset equal to the size
  // passes with a count of 0.
  if (!m || offset % 4 || offset > m->size || count > m->size - offset) {
    hle_set_last_error(kErrorInvalidParameter);
    return nullptr;
  }
  if (m->fd >= 0) {
    std::fprintf(stderr, "[gdi] file-backed DIB sections are not implemented\n");
    hle_set_last_error(kErrorNotSupported);
    return nullptr;
  }
  if (!m->block) {
    // The allocator takes a 32-bit size, so the limit is tested before the cast could cut it
    // short. Later calls reuse the same block.
    if (m->size >= 0x100000000ull || !(m->block = hle_alloc_guest(static_cast<u32>(m->size)))) {
      hle_set_last_error(kErrorNotEnoughMemory);
      return nullptr;
    }
  }
  ++m->references;
  *address = m->block + offset;
  return m;
}

void hle_mapping_release(tov_file_mapping* mapping) {
  if (mapping) drop_reference(mapping);
}
