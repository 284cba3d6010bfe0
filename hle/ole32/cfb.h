// Compound files: the reader turns a file image into a tree of storages and streams, the
// writer turns a tree back into a file (version 3, 512-byte sectors) and replaces the target
// atomically. The tree lives in host memory; its names are UTF-16 without folding.
#pragma once

#include <vector>

#include "runtime/types.h"

inline constexpr u32 kStorageKindStorage = 1;
inline constexpr u32 kStorageKindStream = 2;
inline constexpr u32 kStorageKindRoot = 5;
inline constexpr u32 kStorageNameUnits = 31;

struct tov_storage_node {
  u16 name[kStorageNameUnits + 1];  // terminated
  u32 kind;
  u8 clsid[16];
  u8* data;  // stream bytes (host heap)
  u32 size;
  u32 capacity;
  tov_storage_node* child;  // newest first
  tov_storage_node* next;
  tov_storage_node* parent;
  u32 refs;      // interface objects open on the node
  u32 detached;  // unlinked from its tree while still open: freed at its last release
};

// A new zero-filled node (name cut to 31 units); null when out of memory.
tov_storage_node* tov_storage_node_new(const u16* name, u32 units, u32 kind);
// Frees the node and everything below it, except nodes still open: those are detached and
// kept (with what hangs below them) until their last release.
void tov_storage_tree_release(tov_storage_node* node);
// Name order: a shorter name first; names of equal length unit by unit with a-z folded to A-Z.
int tov_cfb_name_compare(const u16* a, const u16* b);
u32 tov_storage_name_units(const u16* name);

// The tree of a compound file image; null when the image is refused (not a compound file,
// or damaged in a way that would make its tree or its streams untrustworthy).
tov_storage_node* tov_cfb_read(const u8* bytes, u64 size);
// The file image of a tree; false when it needs more sectors than the format can number.
bool tov_cfb_build(const tov_storage_node* root, std::vector<u8>* out);
// Builds and writes the file (atomic replace of the target); 1 on success, 0 on failure.
int tov_cfb_write(const char* path, const tov_storage_node* root);
