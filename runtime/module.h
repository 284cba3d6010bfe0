// The module table (the executable, system libraries by pseudo handle, images mapped for their
// data) and the resources of mapped images in guest memory.
#pragma once

#include "runtime/types.h"

inline constexpr int kModuleMax = 32;
inline constexpr u32 kDefaultImageBase = 0x400000;
inline constexpr u32 kSystemModuleBase = 0x7E000000;

struct tov_module_entry {
  char path[260];  // guest path, or the name a system library was asked for
  char base[64];   // last path component in lower case, ".dll" added when it has no '.'
  u32 handle;      // mapped base, or the pseudo handle of a system library
  u32 rsrc_rva;    // resource directory, 0 until known
  u32 rsrc_size;
  u32 system;
  u32 refs;
  u32 image;  // 1 when a mapped image lies at `handle`
  u32 span;   // bytes of the image that may be read, 0 until known
};

// Appends a module; with `main` set it becomes the main module. The index, or -1 when full.
int hle_module_add(const char* path, u32 handle, u32 rsrc_rva, u32 rsrc_size, int main);
// Stores the guest form of a host path as the main module's path (adds one at 0x400000 if needed).
void hle_set_module_path(const char* host_path);
// The module record of a handle (0: the main module), or null.
const tov_module_entry* hle_module_find(u32 handle);

// Resources. `name` and `type` are guest values: an integer id below 0x10000, else the guest
// address of a text ("#101" names id 101). A lookup never reads outside the mapped image.
u32 hle_find_resource(u32 module, u32 name, u32 type);
u32 hle_resource_data(u32 module, u32 resource, u32* size);
int hle_load_string(u32 module, u32 id, char* buffer, int size);
u32 hle_dialog_resource_id(u32 ignored);

// Forget every module, as at start-up (also run by tov_reset_all).
void hle_module_clear();

// The emulated functions of the module table.
u32 k_GetModuleHandleA(u32 name);
u32 k_GetModuleFileNameA(u32 module, u32 buffer, u32 size);
u32 k_LoadLibraryA(u32 name);
u32 k_FreeLibrary(u32 module);
u32 k_GetProcAddress(u32 module, u32 name);
u32 k_FindResourceA(u32 module, u32 name, u32 type);
u32 k_LoadResource(u32 module, u32 resource);
u32 k_LockResource(u32 data);
u32 k_FreeResource(u32 data);
u32 k_SizeofResource(u32 module, u32 resource);
i32 k_LoadStringA(u32 module, u32 id, u32 buffer, i32 size);
u32 k_GetCurrentDirectoryA(u32 size, u32 buffer);
u32 k_SetCurrentDirectoryA(u32 path);
