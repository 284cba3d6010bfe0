// Host virtual memory on POSIX. A reserved range is a PROT_NONE, MAP_NORESERVE mapping; committing
// maps fresh anonymous read-write pages over it with MAP_FIXED, giving pages back maps the
// reservation over them again. The range therefore never leaves our address space.
#include "platform/virtual_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/fatal.h"

namespace {

constexpr int kAnon = MAP_PRIVATE | MAP_ANONYMOUS;

u64 page_size() {
  static const u64 p = static_cast<u64>(sysconf(_SC_PAGESIZE));
  return p;
}

bool page_aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & (page_size() - 1)) == 0; }

// Rounds size up to whole pages; 0 when that overflows.
u64 round_pages(u64 size) {
  const u64 mask = page_size() - 1;
  if (size > UINT64_MAX - mask) return 0;
  return (size + mask) & ~mask;
}

int map_fixed_anon(void* address, u64 size, bool commit) {
  const int prot = commit ? PROT_READ | PROT_WRITE : PROT_NONE;
  const int flags = kAnon | MAP_FIXED | (commit ? 0 : MAP_NORESERVE);
  void* r = mmap(address, size, prot, flags, -1, 0);
  return r == address ? 0 : -1;
}

}  // namespace

void* tov_vm_reserve(void* address, u64 size, int commit, int exact) {
  if (size == 0) return nullptr;
  const int prot = commit ? PROT_READ | PROT_WRITE : PROT_NONE;
  const int base_flags = kAnon | (commit ? 0 : MAP_NORESERVE);
  if (address) {
    // MAP_FIXED_NOREPLACE never clobbers an existing mapping; older kernels treat it as a hint,
    // so the result is compared in any case.
    void* r = mmap(address, size, prot, base_flags | (exact ? MAP_FIXED_NOREPLACE : 0), -1, 0);
    if (r == MAP_FAILED) {
      if (exact) return nullptr;
    } else if (r == address || !exact) {
      return r;
    } else {
      munmap(r, size);
      return nullptr;
    }
  }
  void* r = mmap(nullptr, size, prot, base_flags, -1, 0);
  return r == MAP_FAILED ? nullptr : r;
}

int tov_vm_replace(void* address, u64 size, int commit) {
  if (!address || !page_aligned(address)) return -1;
  const u64 len = round_pages(size);
  if (len == 0) return size == 0 ? 0 : -1;
  return map_fixed_anon(address, len, commit != 0);
}

void tov_vm_release(void* address, u64 size) {
  const u64 len = round_pages(size);
  if (len == 0) return;
  if (munmap(address, len) != 0) tov_platform_fatal("cannot release host reservation (%d)", errno);
}

void tov_vm_discard(void* address, u64 size) {
  if (tov_vm_replace(address, size, 1) != 0) tov_platform_fatal("cannot discard host pages (%d)", errno);
}

u32 tov_vm_page_size() { return static_cast<u32>(page_size()); }

int tov_vm_map_file(void* address, u64 size, int fd, u64 offset, int writable, int copy_on_write) {
  const u64 len = round_pages(size);
  if (size == 0 || len == 0 || !address || !page_aligned(address)) return -1;
  if (offset & (page_size() - 1)) {
    std::fprintf(stderr, "[memory] replace placeholder with file view: offset %llu is not page aligned\n",
                 static_cast<unsigned long long>(offset));
    return -1;
  }
  // A view past the end of the file would fault on access; the Windows view is refused too.
  struct stat st;
  if (fstat(fd, &st) != 0) {
    std::fprintf(stderr, "[memory] create host file mapping: %s\n", std::strerror(errno));
    return -1;
  }
  if (offset > static_cast<u64>(st.st_size) || size > static_cast<u64>(st.st_size) - offset) {
    std::fprintf(stderr, "[memory] create host file mapping: view beyond the end of the file\n");
    return -1;
  }
  int prot = PROT_READ;
  int flags = MAP_FIXED;
  if (copy_on_write) {
    prot |= PROT_WRITE;
    flags |= MAP_PRIVATE;
  } else if (writable) {
    prot |= PROT_WRITE;
    flags |= MAP_SHARED;
  } else {
    flags |= MAP_SHARED;
  }
  void* r = mmap(address, len, prot, flags, fd, static_cast<off_t>(offset));
  if (r == MAP_FAILED) {
    const int err = errno;
    // A failed MAP_FIXED may already have removed the old pages; keep the hole reserved.
    map_fixed_anon(address, len, false);
    std::fprintf(stderr, "[memory] replace placeholder with file view: %s\n", std::strerror(err));
    return -1;
  }
  return 0;
}
