/*
 * Forks one Xvfb server, learns its display number through a pipe and exports it in this process's
 * environment. The window search and screenshot helpers run command-line tools against that
 * display, so xvfb_display must have succeeded before them. The server is stopped at normal exit.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/process.h"

namespace tov_test {
namespace {

pid_t g_server = 0;
std::string g_display;

// Clearing g_server makes a repeated call do nothing; waitpid reaps the ended server.
void stop_server() {
  if (g_server > 0) {
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    g_server = 0;
  }
}

}  // namespace

std::string xvfb_display() {
  // Only a successful start is remembered, so after a failure the next call tries again.
  if (!g_display.empty()) return g_display;
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = fork();
  if (pid < 0) return "";
  if (pid == 0) {
    close(fds[0]);
    // The server ends with this process (also after _exit) and holds none of its output pipes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free display and writes its number and a newline once it
    // is ready, so the read below also waits for start-up.
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
          "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this copy closed, a server that dies early ends the read loop and leaves number empty.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    waitpid(pid, nullptr, 0);
    return "";
  }
  g_server = pid;
  std::atexit(stop_server);
  g_display = ":" + number;
  setenv("DISPLAY", g_display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // SDL's own renderer converts RGB565 exactly; the server's software GL loses a green step.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  // GL devices run on the server's software rasterizer.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  return g_display;
}

std::string x_tool(const std::vector<std::string>& argv, int* status) {
  process_options o;
  o.env_set["DISPLAY"] = g_display;
  o.timeout_seconds = 30;
  const process_result r = run_process(argv, o);
  if (status) *status = r.status;
  // Output of a tool that exits with a non-zero status is dropped.
  return r.status == 0 ? r.out : "";
}

std::string x_window_of_class(const std::string& wm_class) {
  // Up to 50 tries with 20 ms pauses give a new window at least a second to appear; the instance
  // name is tried before the class.
  for (int i = 0; i < 50; ++i) {
    std::string id = x_tool({"/usr/bin/xdotool", "search", "--classname", wm_class});
    if (id.empty()) id = x_tool({"/usr/bin/xdotool", "search", "--class", wm_class});
    // The search may print several ids, one per line; the first is used.
    if (!id.empty()) return id.substr(0, id.find('\n'));
    usleep(20000);
  }
  return "";
}

std::vector<unsigned char> x_screenshot(int width, int height) {
  temp_dir dir;
  const std::string file = dir.file("shot.rgb");
  int status = -1;
  x_tool({"/usr/bin/import", "-window", "root", "-depth", "8", "rgb:" + file}, &status);
  if (status != 0) return {};
  std::ifstream f(file, std::ios::binary);
  std::vector<unsigned char> px((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Three bytes per pixel: 1920 x 1080 needs exactly 6220800 bytes, and any other size gives an
  // empty result.
  if (px.size() != static_cast<size_t>(width) * height * 3) return {};
  return px;
}

}  // namespace tov_test
