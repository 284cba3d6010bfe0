// The compound-file reader on arbitrary bytes: it must stay inside the file (the sanitizers
// judge), end on loops, refuse false sizes, and whatever tree it gives must write and read
// back to the same tree.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "hle/ole32/cfb.h"

namespace {
// Every element as (path, bytes); a list, since hostile files may repeat names.
using elements = std::vector<std::pair<std::string, std::string>>;
void flatten(const tov_storage_node* n, const std::string& prefix, elements* out) {
  for (const tov_storage_node* c = n->child; c; c = c->next) {
    std::string path = prefix;
    for (u32 i = 0; i < kStorageNameUnits && c->name[i]; ++i) path += std::to_string(c->name[i]) + ",";
    if (c->kind == kStorageKindStream) {
      out->emplace_back(path, std::string(reinterpret_cast<const char*>(c->data), c->size));
    } else {
      out->emplace_back(path + "/", "");
      flatten(c, path + "/", out);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  tov_storage_node* root = tov_cfb_read(data, size);
  if (root == nullptr) return 0;
  for (const tov_storage_node* c = root->child; c; c = c->next)
    if (c->kind == kStorageKindStream && c->size > size) std::abort();  // no stream larger than its file
  std::vector<u8> image;
  if (tov_cfb_build(root, &image)) {
    tov_storage_node* again = tov_cfb_read(image.data(), image.size());
    if (again == nullptr) std::abort();
    elements a, b;
    flatten(root, "", &a);
    flatten(again, "", &b);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) std::abort();  // the writer keeps every element and every byte
    tov_storage_tree_release(again);
  }
  tov_storage_tree_release(root);
  return 0;
}
