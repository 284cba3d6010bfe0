// Guest memory, the shim tables, the machine entered and a temporary folder; trees of storages
// and streams in host memory; the independent tools that judge the files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hle/ole32/cfb.h"
#include "hle/ole32/com.h"
#include "hle/ole32/storage.h"
#include "runtime/hle_path.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "support/com.h"
#include "support/guest.h"
#include "support/process.h"

namespace storage_test {

inline std::vector<u16> units(const std::string& s) { return std::vector<u16>(s.begin(), s.end()); }

// Tree building in host memory.
inline tov_storage_node* node(const std::string& name, u32 kind, const std::string& bytes = "") {
  const std::vector<u16> u = units(name);
  tov_storage_node* n = tov_storage_node_new(u.data(), static_cast<u32>(u.size()), kind);
  if (!bytes.empty()) {
    n->data = static_cast<u8*>(std::malloc(bytes.size()));
    std::memcpy(n->data, bytes.data(), bytes.size());
    n->size = n->capacity = static_cast<u32>(bytes.size());
  }
  return n;
}
inline tov_storage_node* add(tov_storage_node* parent, tov_storage_node* child) {
  child->parent = parent;
  child->next = parent->child;
  parent->child = child;
  return child;
}
inline std::string name_of(const tov_storage_node* n) {
  std::string s;
  for (u32 i = 0; i < kStorageNameUnits && n->name[i]; ++i) s.push_back(static_cast<char>(n->name[i]));
  return s;
}
// Every stream of a tree by path ("a/b"), and every storage with a trailing slash.
inline void flatten(const tov_storage_node* n, const std::string& prefix,
                    std::map<std::string, std::string>* out) {
  for (const tov_storage_node* c = n->child; c; c = c->next) {
    const std::string path = prefix + name_of(c);
    if (c->kind == kStorageKindStream) {
      (*out)[path] = std::string(reinterpret_cast<const char*>(c->data), c->size);
    } else {
      (*out)[path + "/"] = "";
      flatten(c, path + "/", out);
    }
  }
}
inline std::string pattern(size_t n, u32 seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return s;
}

class StorageTest : public tov_test::EmulationTest {
 protected:
  // The guest DOS name of a file in the temporary folder, as a UTF-16 guest string.
  u32 guest_name(const std::string& rel) const {
    std::string s = dir.file(rel);
    for (char& c : s)
      if (c == '/') c = '\\';
    return wide(s);
  }
  tov_test::temp_dir dir;
};

inline tov_test::process_result tool(const std::vector<std::string>& argv) {
  return tov_test::run_process(argv);
}

}  // namespace storage_test
