#include "frontend/folder_picker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/filesystem.h"
#include "platform/message_box.h"

extern char** environ;

namespace {

constexpr const char kTitle[] = "Select the Tov installation folder";

struct chooser {
  const char* name;
  const char* argv[6];
};

// Whichever the desktop has; each prints the folder on its standard output, exits with 0 for
// a choice and 1 for Cancel.
const chooser kChoosers[] = {
    {"zenity",
     {"zenity", "--file-selection", "--directory", "--title=Select the Tov installation folder", nullptr}},
    {"kdialog", {"kdialog", "--title", kTitle, "--getexistingdirectory", ".", nullptr}},
};

int fail(char* message, u64 size, const char* reason) {
  std::snprintf(message, size, "Cannot open the game folder picker (%s). You can also supply --data PATH.",
                reason);
  return -1;
}

// Runs the chooser with its output in out. -2 when it is not installed; else its exit status
// (-1 when it did not exit normally or its output did not fit).
int run_chooser(const chooser& c, char* out, u64 size) {
  int pipe_fd[2];
  if (pipe2(pipe_fd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, c.name, &actions, nullptr, const_cast<char* const*>(c.argv), environ);
  posix_spawn_file_actions_destroy(&actions);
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

}  // namespace

int tov_pick_game_folder(char* path, u64 path_size, char* message, u64 size) {
  if (tov_message_box_ok_cancel(
          kTitle, "Select the folder with the installation of the PC version of Tov from VAK.") != 1)
    return 1;
  for (const chooser& c : kChoosers) {
    const int status = run_chooser(c, path, path_size);
    if (status == -2) continue;
    if (status == 1) return 1;
    size_t n = std::strlen(path);
    while (n > 0 && (path[n - 1] == '\n' || path[n - 1] == '\r')) path[--n] = '\0';
    if (status == 0 && n > 0) return 0;
    char reason[128];
    std::snprintf(reason, sizeof reason, "%s ended with status %d", c.name, status);
    return fail(message, size, reason);
  }
  return fail(message, size, "neither zenity nor kdialog is installed");
}
