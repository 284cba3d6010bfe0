// Recording fakes of the routines the game flow calls whose subsystems are not built yet: each
// call is noted in one trace ("name" or "name arg"), and a test may give any of them a
// behaviour.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/types.h"

namespace flow_fakes {

struct calls {
  std::vector<std::string> trace;
  // Behaviours by routine name, run after the call is noted; the argument is the first one.
  std::map<std::string, std::function<void(u32)>> on;
  u32 text_width = 0;       // 16.16
  bool quiet = false;       // nothing noted (a test counting allocations)
  bool real_tiles = false;  // tile_draw_layer draws as well as being noted
};
calls& g();
void reset();
// The trace entries that begin with one of the prefixes, in order.
std::vector<std::string> only(const std::vector<std::string>& prefixes);
int count(const std::string& entry);

}  // namespace flow_fakes

// The level data's fakes note their calls apart: names and first arguments.
extern std::vector<std::string> g_calls;
extern std::vector<u32> g_call_args;
extern u32 g_idle_ready;  // what idle_set_poll answers
