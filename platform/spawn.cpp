/*
 * Starts the child with a pipe as its standard output, reads that pipe to its end, then reaps the
 * child for its exit status.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "platform/filesystem.h"

extern char** environ;

int tov_spawn_capture(const char* const argv[], char* out, u64 size) {
  if (size == 0) return -1;
  int pipe_fd[2];
  if (pipe2(pipe_fd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or the loop would never see end of file.
  tov_file_close(pipe_fd[1]);
  if (spawned != 0) {
    tov_file_close(pipe_fd[0]);
    return spawned == ENOENT ? -2 : -1;
  }
  u64 n = 0;
  bool overflow = false;
  for (;;) {
    char piece[1024];
    const i64 got = tov_file_read(pipe_fd[0], piece, sizeof piece);
    if (got < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
    if (got <= 0) break;
    // One byte is kept for the terminator, so a size of 8 holds 7 bytes. Reading goes on after an
    // overflow, so the child does not block on a full pipe.
    if (n + static_cast<u64>(got) >= size) overflow = true;
    if (!overflow) std::memcpy(out + n, piece, static_cast<size_t>(got));
    if (!overflow) n += static_cast<u64>(got);
  }
  tov_file_close(pipe_fd[0]);
  out[n] = '\0';
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || overflow) return -1;
  return WEXITSTATUS(status);
}
