// libFuzzer target for the settings-file reader: any text either loads or is refused at a line,
// and whatever loaded is written back in a form that loads again to the same values.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "runtime/advapi32.h"

namespace {

std::set<std::string> dump() {
  std::set<std::string> out;
  struct walker {
    std::set<std::string>* out;
    void key(const tov_reg_key* k, const std::string& path) {
      for (const tov_reg_value* v = k->first_value; v; v = v->next) {
        out->insert(path + "\\" + v->name + "=" + std::to_string(v->type) + ":" +
                    std::string(reinterpret_cast<const char*>(v->data), v->length));
      }
      for (const tov_reg_key* c = k->first_child; c; c = c->next_sibling) key(c, path + "\\" + c->name);
    }
  } w{&out};
  for (u32 i = 0; i < kRegRootCount; ++i) w.key(&g_roots[i], g_root_names[i]);
  return out;
}

// In a directory of its own: writing resolves names case-insensitively by reading the
// directory, which in a shared /tmp of many files costs more than the rest of an input. In
// memory where the host has it: each flush syncs the file and its directory, which on a disk
// other programs write to waits longer than the rest of an input.
char g_scratch_dir[] = "/dev/shm/tov-fuzz-settings.XXXXXX";
char g_scratch_fallback[] = "/tmp/tov-fuzz-settings.XXXXXX";
const char* g_scratch = nullptr;
const std::string& scratch_file() {
  static const std::string path = [] {
    g_scratch = mkdtemp(g_scratch_dir);
    if (g_scratch == nullptr) g_scratch = mkdtemp(g_scratch_fallback);
    if (g_scratch == nullptr) std::abort();
    std::atexit([] { rmdir(g_scratch); });
    return std::string(g_scratch) + "/settings.reg";
  }();
  return path;
}

// Writes the tree to the scratch file and reads it back into a fresh tree.
std::set<std::string> rewrite_and_reload() {
  const std::string& path = scratch_file();
  std::remove(path.c_str());
  if (hle_reg_load(path.c_str()) != 0 || hle_reg_flush() != 0) std::abort();
  hle_reg_clear();
  if (hle_reg_load(path.c_str()) != 0) std::abort();
  std::remove(path.c_str());
  return dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  hle_reg_clear();
  if (hle_reg_parse("fuzz input", reinterpret_cast<const char*>(data), size) != 0) return 0;
  const std::set<std::string> loaded = dump();
  // A value whose canonical line outgrows the reader's limit is left out of the file; every value
  // that is written comes back unchanged, and the written file is a fixed point.
  const std::set<std::string> first = rewrite_and_reload();
  for (const std::string& v : first) {
    if (!loaded.count(v)) std::abort();
  }
  if (rewrite_and_reload() != first) std::abort();
  return 0;
}
