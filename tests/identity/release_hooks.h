#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "frontend/identity.h"

namespace tov_test {

struct test_release {
  std::string executable;  // "" : not configured
  std::vector<tov_required_asset> assets;
  std::deque<std::string> texts;  // storage of the asset strings
};
extern test_release g_release;
extern std::function<void(const char*, const char*)> g_before_commit;

}  // namespace tov_test
