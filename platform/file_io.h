// Host files by descriptor: open, read, write, seek, status and times. Failures answer -1
// with the error number set; tov_fs_error (platform/filesystem.h) classifies it.
#pragma once

#include "platform/types.h"

// Bits of tov_file_open's flags. Without TOV_OPEN_WRITE a file is opened for reading only.
enum tov_open_flags : int {
  TOV_OPEN_READ = 1,
  TOV_OPEN_WRITE = 2,
  TOV_OPEN_CREATE = 4,
  TOV_OPEN_EXCLUSIVE = 8,  // with TOV_OPEN_CREATE: fail when the file exists
  TOV_OPEN_TRUNCATE = 16,
  TOV_OPEN_NOFOLLOW = 32,  // fail when the last component is a symbolic link
  TOV_OPEN_NONBLOCK = 64,  // do not wait in the open (a FIFO without a writer)
};

struct tov_file_status {
  u64 size;
  u64 volume;
  u64 index;
  u64 links;
  u32 directory;
  u32 writable;
  i64 access_seconds;
  u64 access_nanoseconds;
  i64 write_seconds;
  u64 write_nanoseconds;
  u32 special;  // 1 for a symbolic link (tov_path_lstat only), device, pipe or socket
};

// A negative nanoseconds value leaves that time unchanged.
struct tov_file_times {
  i64 access_seconds;
  int access_nanoseconds;
  i64 write_seconds;
  int write_nanoseconds;
};

// One read or write moves at most this many bytes.
inline constexpr u64 kFileTransferMax = 2147483647;

// Descriptors are not inherited by child processes; a created file gets mode 0600.
int tov_file_open(const char* path, int flags);
int tov_file_close(int fd);
int tov_file_duplicate(int fd);
int tov_file_is_terminal(int fd);
i64 tov_file_read(int fd, void* buffer, u64 n);
i64 tov_file_write(int fd, const void* data, u64 n);
// origin 0 start, 1 current, 2 end; the new position or -1.
i64 tov_file_seek(int fd, i64 offset, int origin);
int tov_file_truncate(int fd, i64 size);
int tov_file_stat(int fd, tov_file_status* status);
// Follows symbolic links; works for folders.
int tov_path_stat(const char* path, tov_file_status* status);
// Does not follow a final symbolic link (which is reported with special = 1).
int tov_path_lstat(const char* path, tov_file_status* status);
// The creation time is never touched.
int tov_file_set_times(int fd, const tov_file_times* times);
