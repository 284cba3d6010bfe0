// A routine of a part not built yet says so, once, in one line, and does not pretend to do
// its work.
#pragma once

#include <atomic>
#include <cstdio>

#define GAME_STAND_IN(what)                                                                             \
  do {                                                                                                  \
    static std::atomic<bool> said_{false};                                                              \
    if (!said_.exchange(true)) std::fprintf(stderr, "[tov] %s is not available in this build\n", what); \
  } while (0)
