// Paths, folders, listings and atomic replacement on POSIX.
#include "platform/filesystem.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fatal.h"

namespace {

// Shared by all replacements in the process, so two threads writing the same target draw different
// numbers and get different temporary names.
std::atomic<unsigned> g_replace_sequence{0};

// The folder part of a path, for syncing it after a rename ("." without a separator).
void sync_parent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  char dir[PATH_MAX];
  if (!slash) {
    std::strcpy(dir, ".");
  } else {
    // A slash at index 0 is the root folder and has to be kept: "/a" gives "/", while "/a/b" gives
    // "/a".
    const size_t n = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (n >= sizeof dir) return;
    std::memcpy(dir, path, n);
    dir[n] = '\0';
  }
  // A rename changes the folder, not the file, so the folder is what must be synced for the new
  // name to survive a power loss. Failures here are silent because the new file is already in
  // place.
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Removes the temporary files "TARGET.PID.SEQ" that writers killed before their rename left
// behind: those of processes that no longer exist. A live writer's file is never touched.
void remove_stale_temporaries(const char* target) {
  const char* slash = std::strrchr(target, '/');
  const std::string folder = slash ? std::string(target, slash - target + (slash == target)) : ".";
  const std::string base = slash ? slash + 1 : target;
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const long self = static_cast<long>(getpid());
  while (const dirent* e = readdir(d)) {
    const char* n = e->d_name;
    // For the target "save.dat", a name such as "save.dat.812.3" gets through this and the next
    // checks, while "save.dat.bak" does not. Once the prefix matches, the name is at least that
    // long, so reading the character after it meets at worst the terminator.
    if (std::strncmp(n, base.c_str(), base.size()) != 0 || n[base.size()] != '.') continue;
    char* end = nullptr;
    const long pid = std::strtol(n + base.size() + 1, &end, 10);
    // Files of this very process are left alone, as another of its threads may be between begin
    // and commit.
    if (pid <= 0 || end == n + base.size() + 1 || *end != '.' || pid == self) continue;
    const char* seq = end + 1;
    if (!*seq || std::strspn(seq, "0123456789") != std::strlen(seq)) continue;
    // Signal 0 only probes. Success means the process runs and EPERM that it exists under another
    // user, so ESRCH alone lets the file go.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(d), n, 0);
  }
  closedir(d);
}

}  // namespace

// Reads errno as it stands, so ask right after the failed call; another library call in between
// may change it.
int tov_fs_error() {
  switch (errno) {
    case ENOENT:
      return TOV_FS_NOT_FOUND;
    case ENOTDIR:
      return TOV_FS_NOT_DIRECTORY;
    case EEXIST:
      return TOV_FS_EXISTS;
    case EPERM:
    case EACCES:
      return TOV_FS_ACCESS;
    case EINTR:
      return TOV_FS_INTERRUPTED;
    default:
      return TOV_FS_OTHER;
  }
}

const char* tov_fs_error_text() { return std::strerror(errno); }

int tov_directory_create(const char* path) { return mkdir(path, 0700) == 0 ? 0 : -1; }

int tov_directory_remove(const char* path) { return rmdir(path) == 0 ? 0 : -1; }

int tov_file_remove(const char* path) { return unlink(path) == 0 ? 0 : -1; }

int tov_file_rename(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : -1; }

int tov_file_rename_noreplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // These two errors can mean that the no-replace flag is unsupported here. Others, EEXIST among
  // them, are the final answer.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace move: a hard link fails when the target exists.
  // Folders cannot be linked, and a plain rename could replace, so they fail here.
  const int saved = errno;
  struct stat st;
  if (lstat(from, &st) != 0) return -1;
  if (S_ISDIR(st.st_mode)) {
    // Reports why the move itself failed, not whatever lstat left in errno.
    errno = saved;
    return -1;
  }
  if (link(from, to) != 0) return -1;
  unlink(from);
  return 0;
}

char* tov_fs_current_directory(char* buffer, u64 size) {
  if (size > static_cast<u64>(INT_MAX)) {
    errno = ERANGE;
    return nullptr;
  }
  return getcwd(buffer, static_cast<size_t>(size));
}

int tov_fs_enter_directory(const char* path) { return chdir(path) == 0 ? 0 : -1; }

char* tov_fs_canonical_path(const char* path) { return path ? realpath(path, nullptr) : nullptr; }

int tov_fs_readable(const char* path) { return access(path, R_OK) == 0 ? 1 : 0; }

const char* tov_fs_device_path(int console) { return console ? "/dev/tty" : "/dev/null"; }

// This host has one tree: every drive letter names its root.
const char* tov_fs_default_drive_root(int index) { return index >= 0 && index < 26 ? "/" : nullptr; }

int tov_fs_disk_info(const char* path, tov_disk_info* info) {
  struct statvfs v;
  if (statvfs(path, &v) != 0) return -1;
  // statvfs counts blocks in f_frsize units; f_bsize is the preferred transfer size and stands in
  // only when the other is 0. With 1000 blocks available and a unit of 4096, free_to_caller
  // becomes 4096000.
  const u64 unit = v.f_frsize ? v.f_frsize : v.f_bsize;
  info->unit = 1;
  info->free_to_caller = static_cast<u64>(v.f_bavail) * unit;
  info->total = static_cast<u64>(v.f_blocks) * unit;
  info->total_free = static_cast<u64>(v.f_bfree) * unit;
  return 0;
}

tov_directory* tov_directory_open(const char* path) {
  DIR* d = opendir(path);
  if (!d) return nullptr;
  auto* listing = static_cast<tov_directory*>(std::calloc(1, sizeof(tov_directory)));
  if (!listing) tov_platform_fatal("cannot allocate directory iterator");
  listing->handle = d;
  return listing;
}

const char* tov_directory_next(tov_directory* listing) {
  DIR* d = static_cast<DIR*>(listing->handle);
  // readdir answers null both at the end and on an error, and sets errno only for the error, so it
  // is cleared first to tell them apart. The caller gets null either way.
  errno = 0;
  const dirent* e = readdir(d);
  if (!e) {
    if (errno != 0) std::fprintf(stderr, "[tov] read directory: %s\n", std::strerror(errno));
    return nullptr;
  }
  std::snprintf(listing->name, sizeof listing->name, "%s", e->d_name);
  if (e->d_type == DT_DIR) {
    listing->directory = 1;
  } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
    // Some file systems do not fill in the entry type, and a link says nothing of its target. With
    // flags 0 fstatat follows the link, so a link to a folder counts as a folder and a dangling
    // one does not.
    struct stat st;
    listing->directory = fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
  } else {
    listing->directory = 0;
  }
  return listing->name;
}

void tov_directory_close(tov_directory* listing) {
  if (!listing) return;
  if (closedir(static_cast<DIR*>(listing->handle)) != 0) {
    std::fprintf(stderr, "[tov] close directory: %s\n", std::strerror(errno));
  }
  std::free(listing);
}

std::FILE* tov_fs_replace_begin(const char* target, char** temporary) {
  *temporary = nullptr;
  remove_stale_temporaries(target);
  // Room for the suffix: two dots, up to 20 digits of process id, up to 10 of sequence and the
  // terminator make 33 bytes.
  const size_t size = std::strlen(target) + 40;
  char* name = static_cast<char*>(std::malloc(size));
  if (!name) tov_platform_fatal("cannot allocate atomic replacement path");
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned seq = g_replace_sequence.fetch_add(1);
    std::snprintf(name, size, "%s.%lu.%u", target, static_cast<unsigned long>(getpid()), seq);
    fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Only a name that is already taken is worth another try, which then draws a fresh number;
    // other errors end the loop at once.
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    std::free(name);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    // The cleanup calls may change errno, and the caller should see why fdopen failed.
    const int saved = errno;
    close(fd);
    unlink(name);
    std::free(name);
    errno = saved;
    return nullptr;
  }
  *temporary = name;
  return stream;
}

int tov_fs_replace_commit(std::FILE* stream, const char* temporary, const char* target) {
  // Keeps the first failure, after which the remaining steps are skipped. The data has to reach
  // the disk before the rename, or a crash could leave the target's name on an incomplete file.
  // fclose runs in either case, so the stream is used up whatever the result.
  int failure = std::ferror(stream) ? EIO : 0;
  if (!failure && std::fflush(stream) != 0) failure = errno ? errno : EIO;
  if (!failure && fsync(fileno(stream)) != 0) failure = errno;
  if (std::fclose(stream) != 0 && !failure) failure = errno ? errno : EIO;
  if (!failure && rename(temporary, target) != 0) failure = errno;
  if (failure) {
    // The rename did not happen, so the target still has its former content.
    unlink(temporary);
    errno = failure;
    return -1;
  }
  sync_parent(target);
  return 0;
}

int tov_fs_preference_folder(const char* organisation, const char* application, char* out, u64 size) {
  char* path = SDL_GetPrefPath(organisation, application);
  if (!path) return -1;
  const size_t n = std::strlen(path);
  // The terminator needs a byte too: a path of 10 characters fits a size of 11 but not 10, which
  // gives -2 and leaves out unwritten.
  const int r = n < size ? 0 : -2;
  if (r == 0) std::memcpy(out, path, n + 1);
  SDL_free(path);
  return r;
}

const char* tov_fs_preference_error() { return SDL_GetError(); }

// Extends out by one component per round. An exact name wins; only when it is missing is the
// folder listed and the first entry that differs just in case taken. With root "/g" and relative
// "Data/A.TXT", where the disk has "data/a.txt", len goes 2, 7, 13 and out ends as
// "/g/data/a.txt".
int tov_fs_resolve_nocase(const char* root, const char* relative, char* out, u64 size) {
  if (size == 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const size_t rn = std::strlen(root);
  if (rn >= size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(out, root, rn + 1);
  size_t len = rn;
  const char* p = relative;
  while (*p) {
    const char* slash = std::strchr(p, '/');
    const size_t n = slash ? static_cast<size_t>(slash - p) : std::strlen(p);
    // One trailing slash does not make a further component, so "a/" may still name a file.
    const bool last = !slash || slash[1] == '\0';
    // An empty component comes from a leading or doubled slash and is stepped over.
    if (n == 0) {
      p += 1;
      continue;
    }
    // Counts the separator, the name and the terminator: with len 7 and a name of 5, size must be
    // at least 14.
    if (len + 1 + n >= size) {
      errno = ENAMETOOLONG;
      return -1;
    }
    out[len] = '/';
    std::memcpy(out + len + 1, p, n);
    out[len + 1 + n] = '\0';
    struct stat st;
    if (lstat(out, &st) != 0) {
      if (errno != ENOENT) return -1;
      // Cutting the string at len turns out into the folder to list. An empty root leaves nothing
      // before the first component, hence "/".
      out[len] = '\0';
      DIR* d = opendir(len ? out : "/");
      bool found = false;
      if (d) {
        while (const dirent* e = readdir(d)) {
          // Equal length lets the real name overwrite the asked one in place, with the terminator
          // already where it belongs.
          if (std::strlen(e->d_name) == n && strncasecmp(e->d_name, p, n) == 0) {
            std::memcpy(out + len + 1, e->d_name, n);
            found = true;
            break;
          }
        }
        closedir(d);
      }
      // Puts the separator back over the cut, so out is a whole path again for the lstat and for
      // the caller on failure.
      out[len] = '/';
      if (!found || lstat(out, &st) != 0) {
        errno = ENOENT;
        return -1;
      }
    }
    len += 1 + n;
    if (!last) {
      // lstat reports the link itself, so a link among the folders below root stops the walk. As
      // the last component it is accepted and not followed.
      if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return -1;
      }
      if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
      }
    }
    p += n;
  }
  return 0;
}
