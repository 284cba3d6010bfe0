#include "runtime/services.h"

#include <cstdio>

#include "platform/filesystem.h"

int tov_host_working_directory(char* buffer, u64 size) {
  if (!tov_fs_current_directory(buffer, size)) {
    std::fprintf(stderr, "[tov] cannot resolve working directory: %s\n", tov_fs_error_text());
    return -1;
  }
  return 0;
}
