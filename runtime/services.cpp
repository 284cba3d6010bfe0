#include "runtime/services.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int tov_host_working_directory(char* buffer, u64 size) {
  if (!buffer || size == 0 || !getcwd(buffer, size)) {
    const int e = buffer && size ? errno : ERANGE;
    std::fprintf(stderr, "[tov] cannot resolve working directory: %s\n", std::strerror(e));
    return -1;
  }
  for (char* p = buffer; *p; ++p) {
    if (*p == '\\') *p = '/';
  }
  return 0;
}
