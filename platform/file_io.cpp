// Descriptor operations on POSIX.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A larger request is cut, not refused, so the caller sees a short count and has to loop for the
// rest.
u64 cap(u64 n) { return n > kFileTransferMax ? kFileTransferMax : n; }

void fill(const struct stat& st, tov_file_status* s) {
  s->size = static_cast<u64>(st.st_size);
  s->volume = static_cast<u64>(st.st_dev);
  s->index = static_cast<u64>(st.st_ino);
  s->links = static_cast<u64>(st.st_nlink);
  s->directory = S_ISDIR(st.st_mode) ? 1 : 0;
  // Looks at the owner's write bit alone, which does not tell whether this process may write.
  s->writable = (st.st_mode & S_IWUSR) ? 1 : 0;
  s->access_seconds = st.st_atim.tv_sec;
  s->access_nanoseconds = static_cast<u64>(st.st_atim.tv_nsec);
  s->write_seconds = st.st_mtim.tv_sec;
  s->write_nanoseconds = static_cast<u64>(st.st_mtim.tv_nsec);
  s->special = (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ? 0 : 1;
}

}  // namespace

int tov_file_open(const char* path, int flags) {
  int o = O_CLOEXEC;
  // Read and write together (3) give O_RDWR and write alone (2) O_WRONLY; a value with neither bit
  // still opens for reading.
  o |= (flags & TOV_OPEN_WRITE) ? ((flags & TOV_OPEN_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (flags & TOV_OPEN_CREATE) o |= O_CREAT;
  // POSIX leaves O_EXCL without O_CREAT undefined for ordinary files, so the exclusive bit counts
  // only together with create.
  if ((flags & TOV_OPEN_CREATE) && (flags & TOV_OPEN_EXCLUSIVE)) o |= O_EXCL;
  if (flags & TOV_OPEN_TRUNCATE) o |= O_TRUNC;
  if (flags & TOV_OPEN_NOFOLLOW) o |= O_NOFOLLOW;
  if (flags & TOV_OPEN_NONBLOCK) o |= O_NONBLOCK;
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return open(path, o, 0600);
}

int tov_file_close(int fd) { return close(fd) == 0 ? 0 : -1; }

// Picks the lowest free descriptor and sets close-on-exec, which a plain dup would leave off. Both
// descriptors share one file offset, so a seek on either moves the other.
int tov_file_duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int tov_file_is_terminal(int fd) { return isatty(fd) ? 1 : 0; }

i64 tov_file_read(int fd, void* buffer, u64 n) { return read(fd, buffer, cap(n)); }

i64 tov_file_write(int fd, const void* data, u64 n) { return write(fd, data, cap(n)); }

i64 tov_file_seek(int fd, i64 offset, int origin) {
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // Has to come before the lookup: an origin of 3 or -1 would read outside kWhence.
  if (origin < 0 || origin > 2) {
    errno = EINVAL;
    return -1;
  }
  return lseek(fd, offset, kWhence[origin]);
}

int tov_file_truncate(int fd, i64 size) { return ftruncate(fd, size) == 0 ? 0 : -1; }

int tov_file_stat(int fd, tov_file_status* status) {
  struct stat st;
  // On failure the caller's status is left as it was.
  if (fstat(fd, &st) != 0) return -1;
  fill(st, status);
  return 0;
}

int tov_path_stat(const char* path, tov_file_status* status) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  fill(st, status);
  return 0;
}

int tov_path_lstat(const char* path, tov_file_status* status) {
  struct stat st;
  if (lstat(path, &st) != 0) return -1;
  fill(st, status);
  return 0;
}

int tov_file_set_times(int fd, const tov_file_times* t) {
  timespec ts[2];
  ts[0].tv_sec = t->access_seconds;
  // UTIME_OMIT makes futimens skip this time altogether, so the seconds beside it are ignored.
  ts[0].tv_nsec = t->access_nanoseconds < 0 ? UTIME_OMIT : t->access_nanoseconds;
  ts[1].tv_sec = t->write_seconds;
  ts[1].tv_nsec = t->write_nanoseconds < 0 ? UTIME_OMIT : t->write_nanoseconds;
  return futimens(fd, ts) == 0 ? 0 : -1;
}
