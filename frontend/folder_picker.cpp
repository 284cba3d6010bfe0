/*
 * Asks for the game folder in two steps: a message box that can cancel, then the first folder
 * chooser that can be run, whose standard output becomes the path. Cancel at either step gives 1.
 */
#include "frontend/folder_picker.h"

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "platform/spawn.h"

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

}  // namespace

int tov_pick_game_folder(char* path, u64 path_size, char* message, u64 size) {
  if (tov_message_box_ok_cancel(
          kTitle, "Select the folder with the installation of the PC version of Tov from VAK.") != 1)
    return 1;
  for (const chooser& c : kChoosers) {
    const int status = tov_spawn_capture(c.argv, path, path_size);
    // -2 is the one status that moves on to the next chooser; anything else settles the result
    // here.
    if (status == -2) continue;
    if (status == 1) return 1;
    // The line ends are stripped before the length test, so a chooser that exits with 0 but prints
    // only a newline counts as a failure, not as an empty choice.
    size_t n = std::strlen(path);
    while (n > 0 && (path[n - 1] == '\n' || path[n - 1] == '\r')) path[--n] = '\0';
    if (status == 0 && n > 0) return 0;
    char reason[128];
    std::snprintf(reason, sizeof reason, "%s ended with status %d", c.name, status);
    return fail(message, size, reason);
  }
  return fail(message, size, "neither zenity nor kdialog is installed");
}
