// Emulated kernel32: file handles over host descriptors, reading, writing, seeking and sizes.
#include "runtime/kernel32_file.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/guest_string.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

// Switch for tracing from code; hle_filetrace combines it with the HLE_FILETRACE environment
// variable.
int hle_filetrace_on = 0;

namespace {

constexpr u32 kGenericRead = 0x80000000u;
constexpr u32 kGenericWrite = 0x40000000u;
constexpr u32 kCreateNew = 1;
constexpr u32 kCreateAlways = 2;
constexpr u32 kOpenExisting = 3;
constexpr u32 kOpenAlways = 4;
constexpr u32 kTruncateExisting = 5;
constexpr u32 kBackupSemantics = 0x02000000u;

constexpr u32 kOfWrite = 0x0001;
constexpr u32 kOfReadWrite = 0x0002;
constexpr u32 kOfParse = 0x0100;
constexpr u32 kOfDelete = 0x0200;
constexpr u32 kOfCreate = 0x1000;
constexpr u32 kOfExist = 0x4000;

constexpr u32 kPathSize = 1024;

// Relies on the three standard handles being consecutive, 17 to 19.
bool is_std_handle(u32 h) { return h >= kStdInputHandle && h <= kStdErrorHandle; }

// Run by the handle table when a file handle goes away; it owns the record and frees it.
// Descriptors 0 to 2 are the host's own standard streams and stay open.
void file_closer(void* object) {
  tov_guest_file* f = static_cast<tov_guest_file*>(object);
  if (f->fd > 2) tov_file_close(f->fd);
  delete f;
}

// A new file handle for an open descriptor; on a full table the descriptor is closed and the
// result is -1.
u32 file_handle(int fd) {
  // The static initializer runs once, so the closer is registered before the first file handle can
  // exist.
  static const bool closer_set = (hle_handle_set_closer(TOV_HANDLE_FILE, file_closer), true);
  (void)closer_set;
  tov_guest_file* f = new tov_guest_file{fd};
  const u32 h = hle_handle_alloc(TOV_HANDLE_FILE, f);
  if (!h) {
    tov_file_close(fd);
    delete f;
    return kInvalidHandleValue;
  }
  return h;
}

// A colon also separates, so "C:NUL" gives "NUL". A name ending in a separator gives an empty
// string.
const char* last_component(const char* name) {
  const char* last = name;
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
  }
  return last;
}

// Compares three characters only, so "com7" matches "COM"; the caller checks what follows.
bool is_upper_ci(const char* s, const char* word) { return tov_string_compare_case_n(s, word, 3) == 0; }

// COM1..COM9 and LPT1..LPT9, alone or with an extension.
bool is_port_name(const char* c) {
  if (!(is_upper_ci(c, "COM") || is_upper_ci(c, "LPT"))) return false;
  // "COM1.TXT" is a port, "COM10" is not because its fifth character is a digit. For plain "COM"
  // the test of c[3] fails first, so c[4] is not read past the terminator.
  return c[3] >= '1' && c[3] <= '9' && (c[4] == '\0' || c[4] == '.');
}

// Shared by _lopen, _lcreat and OpenFile. Pure reads use the reading path; anything else uses the
// writing path, asking for a copy of the old content unless the file is about to be truncated
// anyway.
u32 lopen_common(const char* name, int access, bool create) {
  char host[kPathSize];
  int fd;
  if (access == TOV_OPEN_READ && !create) {
    hle_host_path(name, host, sizeof host);
    fd = tov_file_open(host, TOV_OPEN_READ);
  } else {
    hle_host_path_for_write(name, host, sizeof host, create ? 0 : 1);
    if (create) {
      fd = tov_file_open(host, access | TOV_OPEN_CREATE | TOV_OPEN_TRUNCATE);
      // Cached folder listings may lack the new name, and later lookups go through them.
      if (fd >= 0) hle_path_changed();
    } else {
      fd = tov_file_open(host, access);
    }
  }
  if (hle_filetrace()) {
    std::fprintf(stderr, "[file] _lopen \"%s\" -> %s %s\n", name, host, fd >= 0 ? "ok" : tov_fs_error_text());
  }
  if (fd < 0) {
    hle_set_last_error(hle_file_error_code());
    return kInvalidHandleValue;
  }
  return file_handle(fd);
}

// Looks at the low two bits only, so 0x42 opens for reading and writing. Values 0 and 3 both mean
// read.
int lopen_access(u32 mode) {
  switch (mode & 3) {
    case 1:
      return TOV_OPEN_WRITE;
    case 2:
      return TOV_OPEN_READ | TOV_OPEN_WRITE;
    default:
      return TOV_OPEN_READ;
  }
}

// FILETIME counts 100 ns units since 1601, and the constant is the Unix epoch on that scale. One
// second and 500 ns give 10000000 + 5 + 116444736000000000 = 116444736010000005.
u64 filetime(i64 seconds, u64 nanoseconds) {
  return static_cast<u64>(seconds * 10000000 + static_cast<i64>(nanoseconds / 100) + 116444736000000000ll);
}

}  // namespace

int hle_filetrace() {
  // -1 means the environment has not been looked up yet. Threads racing here compute the same
  // value, so relaxed ordering is enough; later changes to the variable are not noticed.
  static std::atomic<int> env{-1};
  int e = env.load(std::memory_order_relaxed);
  if (e < 0) {
    e = std::getenv("HLE_FILETRACE") ? 1 : 0;
    env.store(e, std::memory_order_relaxed);
  }
  return e || hle_filetrace_on ? 1 : 0;
}

// Translates the error the platform layer holds at the moment, so call it right after the failing
// operation, before another file call can replace it.
u32 hle_file_error_code() {
  switch (tov_fs_error()) {
    case TOV_FS_NOT_FOUND:
      return kErrorFileNotFound;
    case TOV_FS_NOT_DIRECTORY:
      return kErrorPathNotFound;
    case TOV_FS_EXISTS:
      return kErrorFileExists;
    case TOV_FS_ACCESS:
      return kErrorAccessDenied;
    default:
      return kErrorInvalidFunction;
  }
}

// Win32 attribute bits: 0x10 folder, 0x20 archive, 0x01 read-only. A plain file that cannot be
// written gives 0x21.
u32 hle_file_attributes(const tov_file_status& st) {
  u32 a = st.directory ? 0x10u : 0x20u;
  if (!st.writable) a |= 0x01u;
  return a;
}

// Standard handles 17, 18 and 19 become descriptors 0, 1 and 2 without a table lookup. Anything
// that is not a file handle gives -1, which the callers test for.
int hle_file_fd(u32 handle) {
  if (is_std_handle(handle)) return static_cast<int>(handle - kStdInputHandle);
  const auto* f = static_cast<const tov_guest_file*>(hle_handle_obj(handle, TOV_HANDLE_FILE));
  return f ? f->fd : -1;
}

// Refuses unusable names, picks a host path, turns the disposition into open flags, then opens and
// wraps the descriptor. Share mode, security and template are ignored.
u32 k_CreateFileA(u32 name, u32 access, u32 /*share*/, u32 /*security*/, u32 disposition, u32 flags,
                  u32 /*templ*/) {
  const char* guest = guest_str(name);
  if (!guest || !*guest) {
    hle_set_last_error(kErrorPathNotFound);
    return kInvalidHandleValue;
  }
  const char* last = last_component(guest);
  // Raw device paths and serial or printer ports are reported as not found before any path
  // mapping, so they cannot turn into ordinary host files.
  if (std::strncmp(guest, "\\\\.\\", 4) == 0 || is_port_name(last)) {
    hle_set_last_error(kErrorFileNotFound);
    return kInvalidHandleValue;
  }
  const bool write = access & kGenericWrite;
  char host[kPathSize];
  bool exists;
  bool folder = false;
  tov_file_status st{};
  // The whole last component must match: "C:\TEMP\nul" is the null device, "NUL.TXT" an ordinary
  // file.
  if (tov_string_compare_case(last, "NUL") == 0 || tov_string_compare_case(last, "CON") == 0) {
    std::snprintf(host, sizeof host, "%s", tov_fs_device_path(tov_string_compare_case(last, "CON") == 0));
    exists = true;
  } else if (write || disposition == kCreateNew || disposition == kCreateAlways ||
             disposition == kOpenAlways) {
    // Old content matters only when an existing file is opened for writing without being replaced;
    // creating dispositions that discard or forbid it need no copy.
    const bool copy = write && (disposition == kOpenExisting || disposition == kOpenAlways);
    hle_host_path_for_write(guest, host, sizeof host, copy ? 1 : 0);
    // Taken before the open, since afterwards a created file would look as if it had been there
    // already.
    exists = tov_path_stat(host, &st) == 0;
    folder = exists && st.directory;
  } else {
    exists = hle_host_path(guest, host, sizeof host) != 0;
    folder = exists && tov_path_stat(host, &st) == 0 && st.directory;
  }

  // Access without the write bit opens for reading, even when the guest asked for neither.
  int open_flags = write ? (TOV_OPEN_WRITE | ((access & kGenericRead) ? TOV_OPEN_READ : 0)) : TOV_OPEN_READ;
  switch (disposition) {
    case kCreateNew:
      open_flags |= TOV_OPEN_CREATE | TOV_OPEN_EXCLUSIVE;
      break;
    case kCreateAlways:
      open_flags |= TOV_OPEN_CREATE | TOV_OPEN_TRUNCATE;
      break;
    case kOpenAlways:
      open_flags |= TOV_OPEN_CREATE;
      break;
    case kTruncateExisting:
      open_flags |= TOV_OPEN_TRUNCATE;
      break;
    default:
      break;
  }
  // A folder can be opened only with the backup flag, as in Win32; otherwise the guest sees access
  // denied.
  if (folder && !(flags & kBackupSemantics)) {
    hle_set_last_error(kErrorAccessDenied);
    return kInvalidHandleValue;
  }

  const int fd = tov_file_open(host, open_flags);
  if (hle_filetrace()) {
    std::fprintf(stderr, "[file] CreateFileA \"%s\" -> %s %s\n", guest, host,
                 fd >= 0 ? "ok" : tov_fs_error_text());
  }
  if (fd < 0) {
    hle_set_last_error(hle_file_error_code());
    return kInvalidHandleValue;
  }
  // Success also sets the last error: CREATE_ALWAYS or OPEN_ALWAYS on an existing file returns a
  // valid handle together with ERROR_ALREADY_EXISTS, which is how the guest tells opened from
  // created.
  hle_set_last_error(exists && (disposition == kCreateAlways || disposition == kOpenAlways)
                         ? kErrorAlreadyExists
                         : kErrorSuccess);
  if ((open_flags & TOV_OPEN_CREATE) && !exists) hle_path_changed();
  return file_handle(fd);
}

namespace {

// The checks ReadFile and WriteFile share; false when they already give the answer.
bool transfer_start(u32 handle, u32 buffer, u32 count, u32 done, int* fd, u32* answer) {
  *fd = hle_file_fd(handle);
  // Cleared before the checks, so the guest reads 0 after any early exit.
  if (done) wr32(done, 0);
  *answer = 0;
  if (*fd < 0) {
    hle_set_last_error(kErrorInvalidHandle);
    return false;
  }
  // A transfer of nothing succeeds before the buffer is examined, so its address does not matter.
  if (count == 0) {
    *answer = 1;
    return false;
  }
  // The whole range is checked once here, which lets the transfer loops use guest_host at any
  // offset below count.
  if (!guest_span_ok(buffer, count)) {
    hle_set_last_error(kErrorNoAccess);
    return false;
  }
  return true;
}

}  // namespace

// Repeats short reads until count is reached or the file ends, and retries interrupted ones.
// Asking for 10 bytes with 6 left reads 6, then 0, stores 6 and returns 1; end of file is a
// success.
u32 k_ReadFile(u32 handle, u32 buffer, u32 count, u32 read, u32 /*overlapped*/) {
  int fd;
  u32 answer;
  if (!transfer_start(handle, buffer, count, read, &fd, &answer)) return answer;
  u32 done = 0;
  bool failed = false;
  while (done < count) {
    const auto n = tov_file_read(fd, guest_host(buffer + done), count - done);
    if (n > 0) {
      done += static_cast<u32>(n);
    } else if (n == 0) {
      break;
    } else if (tov_fs_error() != TOV_FS_INTERRUPTED) {
      failed = true;
      break;
    }
  }
  // Stored on failure as well, so bytes that arrived before the error are still counted.
  if (read) wr32(read, done);
  // A read error is a failure, not an early end of file.
  if (failed) {
    hle_set_last_error(hle_file_error_code());
    return 0;
  }
  return 1;
}

// Continues after short or interrupted writes. Only a complete transfer returns 1; a partial one
// returns 0 with the bytes written so far in the count.
u32 k_WriteFile(u32 handle, u32 data, u32 count, u32 written, u32 /*overlapped*/) {
  int fd;
  u32 answer;
  if (!transfer_start(handle, data, count, written, &fd, &answer)) return answer;
  u32 done = 0;
  while (done < count) {
    const auto n = tov_file_write(fd, guest_host(data + done), count - done);
    if (n > 0) {
      done += static_cast<u32>(n);
    } else if (n == 0 || tov_fs_error() != TOV_FS_INTERRUPTED) {
      break;
    }
  }
  if (written) wr32(written, done);
  return done == count ? 1 : 0;
}

u32 k_SetFilePointer(u32 handle, u32 low, u32 high, u32 method) {
  const int fd = hle_file_fd(handle);
  if (fd < 0) {
    hle_set_last_error(kErrorInvalidHandle);
    return kInvalidHandleValue;
  }
  // Without a high half, low is signed: 0xFFFFFFF0 moves back 16 bytes. With one, both form a
  // 64-bit distance, so high 1 and low 0 mean 4294967296.
  const i64 distance = high ? static_cast<i64>((static_cast<u64>(rd32(high)) << 32) | low)
                            : static_cast<i64>(static_cast<i32>(low));
  const int origin = method == 1 ? 1 : method == 2 ? 2 : 0;
  const i64 pos = tov_file_seek(fd, distance, origin);
  if (pos < 0) {
    hle_set_last_error(kErrorNegativeSeek);
    return kInvalidHandleValue;
  }
  if (high) wr32(high, static_cast<u32>(static_cast<u64>(pos) >> 32));
  // A valid position may have the low half 0xFFFFFFFF, the same as the failure result; a last
  // error of 0 lets the guest tell them apart.
  hle_set_last_error(kErrorSuccess);
  return static_cast<u32>(pos);
}

u32 k_GetFileSize(u32 handle, u32 high) {
  const int fd = hle_file_fd(handle);
  tov_file_status st{};
  if (fd < 0 || tov_file_stat(fd, &st) != 0) {
    hle_set_last_error(kErrorInvalidHandle);
    return kInvalidHandleValue;
  }
  // A file of 4 GB plus 5 bytes stores 1 here and returns 5. Without a high pointer the upper half
  // is lost.
  if (high) wr32(high, static_cast<u32>(st.size >> 32));
  hle_set_last_error(kErrorSuccess);
  return static_cast<u32>(st.size);
}

u32 k_SetEndOfFile(u32 handle) {
  const int fd = hle_file_fd(handle);
  if (fd < 0) return 0;
  // Seeking by 0 from the current position reads the offset without moving it; the file is then
  // cut or extended to that offset.
  const i64 pos = tov_file_seek(fd, 0, 1);
  if (pos < 0) return 0;
  return tov_file_truncate(fd, pos) == 0 ? 1 : 0;
}

u32 k_FlushFileBuffers(u32 handle) { return hle_file_fd(handle) >= 0 ? 1 : 0; }

u32 k_GetFileType(u32 handle) {
  // Win32 codes: 2 is a character device, 1 a disk file. Only standard handles are tested for a
  // terminal.
  if (is_std_handle(handle)) return tov_file_is_terminal(hle_file_fd(handle)) ? 2 : 1;
  return hle_file_fd(handle) >= 0 ? 1 : 0;
}

u32 k_GetFileInformationByHandle(u32 handle, u32 info) {
  const int fd = hle_file_fd(handle);
  tov_file_status st{};
  if (fd < 0 || tov_file_stat(fd, &st) != 0) {
    hle_set_last_error(kErrorInvalidHandle);
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION r{};
  r.dwFileAttributes = hle_file_attributes(st);
  // The status carries write and access times, so the write time also serves as the creation time.
  r.ftCreationTime = filetime(st.write_seconds, st.write_nanoseconds);
  r.ftLastWriteTime = r.ftCreationTime;
  r.ftLastAccessTime = filetime(st.access_seconds, st.access_nanoseconds);
  r.dwVolumeSerialNumber = static_cast<u32>(st.volume);
  r.nFileSizeHigh = static_cast<u32>(st.size >> 32);
  r.nFileSizeLow = static_cast<u32>(st.size);
  r.nNumberOfLinks = static_cast<u32>(st.links);
  r.nFileIndexHigh = static_cast<u32>(st.index >> 32);
  r.nFileIndexLow = static_cast<u32>(st.index);
  guest_write(info, r);
  return 1;
}

u32 k_CloseHandle(u32 handle) {
  // Standard handles and the two pseudo handles have no table entry to free, so closing them
  // succeeds and changes nothing.
  if (is_std_handle(handle) || handle == 0xFFFFFFFEu || handle == 0xFFFFFFFFu) return 1;
  if (hle_handle_close(handle)) return 1;
  hle_set_last_error(kErrorInvalidHandle);
  return 0;
}

u32 k__lopen(u32 name, u32 mode) { return lopen_common(guest_str(name), lopen_access(mode), false); }

u32 k__lcreat(u32 name, u32 /*attribute*/) {
  return lopen_common(guest_str(name), TOV_OPEN_READ | TOV_OPEN_WRITE, true);
}

u32 k_OpenFile(u32 name, u32 ofs, u32 style) {
  const char* guest = guest_str(name);
  // The record is filled before the style is examined, so parse requests and failures return it
  // too. It holds the guest's own name, cut to fit, not the host path.
  if (ofs) {
    OFSTRUCT o{};
    o.cBytes = sizeof o;
    o.fFixedDisk = 1;
    std::snprintf(o.szPathName, sizeof o.szPathName, "%s", guest ? guest : "");
    guest_write(ofs, o);
  }
  if (!guest) return kInvalidHandleValue;
  if (style & kOfParse) return 0;
  if (style & kOfDelete) {
    char host[kPathSize];
    hle_host_path(guest, host, sizeof host);
    if (tov_file_remove(host) != 0) return kInvalidHandleValue;
    // The cached listing would otherwise still show the removed file.
    hle_path_changed();
    return 1;
  }
  const u32 h = (style & kOfCreate)
                    ? lopen_common(guest, TOV_OPEN_READ | TOV_OPEN_WRITE, true)
                    : lopen_common(guest, lopen_access(style & (kOfWrite | kOfReadWrite)), false);
  if (h == kInvalidHandleValue) {
    // Overwrites only the error field of the record written above, with the code lopen_common just
    // set.
    if (ofs) guest_rec<OFSTRUCT>(ofs)->nErrCode = static_cast<u16>(hle_get_last_error());
    return kInvalidHandleValue;
  }
  // An existence test opens the file for real, closes it at once and returns 1 instead of a
  // handle.
  if (style & kOfExist) {
    hle_handle_close(h);
    return 1;
  }
  return h;
}

// One read without a retry loop, so fewer bytes than asked may come back; 0 is end of file.
u32 k__lread(u32 handle, u32 buffer, u32 count) {
  const int fd = hle_file_fd(handle);
  if (fd < 0 || !guest_span_ok(buffer, count)) return kInvalidHandleValue;
  const auto n = tov_file_read(fd, guest_host(buffer), count);
  return n < 0 ? kInvalidHandleValue : static_cast<u32>(n);
}

u32 k__lwrite(u32 handle, u32 data, u32 count) {
  const int fd = hle_file_fd(handle);
  if (fd < 0 || !guest_span_ok(data, count)) return kInvalidHandleValue;
  const auto n = tov_file_write(fd, guest_host(data), count);
  return n < 0 ? kInvalidHandleValue : static_cast<u32>(n);
}

u32 k__llseek(u32 handle, u32 offset, u32 origin) {
  const int fd = hle_file_fd(handle);
  if (fd < 0) return kInvalidHandleValue;
  // The offset is signed, so 0xFFFFFFFF with origin 1 steps back one byte. Unknown origins count
  // from the start.
  const i64 pos = tov_file_seek(fd, static_cast<i32>(offset), origin == 1 ? 1 : origin == 2 ? 2 : 0);
  return pos < 0 ? kInvalidHandleValue : static_cast<u32>(pos);
}

// Returns 0 whatever the handle was; standard handles are left untouched.
u32 k__lclose(u32 handle) {
  if (!is_std_handle(handle)) hle_handle_close(handle);
  return 0;
}
