// Runs a program as a subprocess and collects its exit status and output.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tov_test {

struct process_result {
  int status = -1;  // exit status, or 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

struct process_options {
  std::string cwd;                             // empty: inherit
  std::map<std::string, std::string> env_set;  // added or replaced
  std::vector<std::string> env_unset;          // removed
  std::string stdin_data;                      // fed to standard input
  int timeout_seconds = 120;                   // killed after this
};

process_result run_process(const std::vector<std::string>& argv, const process_options& opt = {});

// The built tov program.
inline std::string tov_exe() { return TOV_EXE; }

// A fresh empty temporary directory, removed by the destructor.
struct temp_dir {
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  std::string path;
  std::string file(const std::string& rel) const { return path + "/" + rel; }
  void write(const std::string& rel, const std::string& content) const;
};

std::string read_file(const std::string& path);
// The SHA-256 of a file's bytes in lower-case hex (a build's supported-executable digest).
std::string file_sha256_hex(const std::string& path);

// A regular expression (of death tests) matching the text literally.
std::string regex_literal(const std::string& text);

}  // namespace tov_test
