// Standard error sent to /dev/null while one lives: lines the measured code writes are not
// measured with it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

struct quiet_stderr {
  int saved = (std::fflush(stderr), ::dup(2));
  quiet_stderr() {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(null);
  }
  ~quiet_stderr() {
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
  }
  quiet_stderr(const quiet_stderr&) = delete;
  quiet_stderr& operator=(const quiet_stderr&) = delete;
};
