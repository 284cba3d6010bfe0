// What recording doubles share: each call by routine name with its arguments, in order, and
// answers a test scripts by routine name. One log and one set of answers per test program.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/types.h"

namespace tov_test::recording {

struct call {
  std::string name;
  std::vector<u32> args;
};

inline std::vector<call>& calls() {
  static std::vector<call> log;
  return log;
}
// The calls of one routine, in order.
inline std::vector<call> calls_of(const std::string& name) {
  std::vector<call> out;
  for (const call& c : calls())
    if (c.name == name) out.push_back(c);
  return out;
}
inline size_t count_of(const std::string& name) { return calls_of(name).size(); }

// Scripted answers by routine name (its arguments in).
using answer_fn = std::function<u32(const std::vector<u32>&)>;
inline std::map<std::string, answer_fn>& answers() {
  static std::map<std::string, answer_fn> m;
  return m;
}
inline void answer(const std::string& name, u32 value) {
  answers()[name] = [value](const std::vector<u32>&) { return value; };
}

}  // namespace tov_test::recording
