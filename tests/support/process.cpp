/*
 * Starts a child program with three pipes as its standard streams, reads its output until both
 * ends close or the timeout kills it, then turns the wait status into one number. The scratch
 * directory and file helpers supply inputs and check results around such runs. Failures to set up
 * a pipe, fork or directory throw; a program that cannot start shows up only as a status.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "frontend/sha256.h"

extern char** environ;

namespace tov_test {

process_result run_process(const std::vector<std::string>& argv, const process_options& opt) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) || pipe(err_pipe) || pipe(in_pipe)) throw std::runtime_error("pipe");

  // Removals run before additions, so a name in both env_unset and env_set ends up set.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& k : opt.env_unset) env.erase(k);
  for (const auto& [k, v] : opt.env_set) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  // These pointers refer into env_strings and argv_copy, so neither may change before execve.
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its copy of in_pipe[1], or its standard input would never reach end of
    // file.
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    // Status 126 means the directory change failed, 127 that execve did. There is no PATH search,
    // so argv[0] must be a path.
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end, read could never return 0 and the loop below would not
  // finish.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (!opt.stdin_data.empty()) {
    ssize_t w = write(in_pipe[1], opt.stdin_data.data(), opt.stdin_data.size());
    (void)w;
  }
  close(in_pipe[1]);

  process_result r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[65536];
  bool killed = false;
  while (open_fds > 0) {
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
    // Past the deadline the child is killed once; polling goes on in 100 ms steps to drain what is
    // left.
    if (ms <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    const int n = poll(fds, 2, ms > 0 ? ms : 100);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A finished stream has fd -1, which poll ignores. POLLHUP still needs a read, to collect
      // remaining bytes and then the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
  return r;
}

temp_dir::temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tov-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path = tmpl;
}

temp_dir::~temp_dir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path, ec);
}

void temp_dir::write(const std::string& rel, const std::string& content) const {
  const std::filesystem::path p = std::filesystem::path(path) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << content;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string file_sha256_hex(const std::string& path) {
  const std::string bytes = read_file(path);
  tov_sha256 c;
  u8 d[32];
  // 64 digits plus the terminator.
  char hex[65];
  tov_sha256_init(&c);
  tov_sha256_update(&c, bytes.data(), bytes.size());
  tov_sha256_final(&c, d);
  tov_sha256_hex(d, hex);
  return hex;
}

std::string regex_literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    // For example, a.b becomes a\.b.
    if (std::strchr(".[]{}()\\*+?|^$", c)) re += '\\';
    re += c;
  }
  return re;
}

}  // namespace tov_test
