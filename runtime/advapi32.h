// The emulated registry: an in-memory tree of keys and values persisted in settings.reg, and the
// advapi32 functions through which the guest reaches it.
#pragma once

#include "runtime/types.h"

// Predefined roots: handle values 0x80000000 + index.
inline constexpr u32 kRegRootBase = 0x80000000u;
inline constexpr u32 kRegRootCount = 6;
inline constexpr u32 kRegCurrentUser = kRegRootBase + 1;
inline constexpr u32 kRegLocalMachine = kRegRootBase + 2;

// Value types the settings file knows by name.
inline constexpr int kRegSz = 1;
inline constexpr int kRegExpandSz = 2;
inline constexpr int kRegBinary = 3;
inline constexpr int kRegDword = 4;

struct tov_reg_value {
  char name[128];  // the empty name is the key's default value
  int type;
  u32 length;
  u8* data;  // length bytes followed by two zero bytes
  tov_reg_value* next;
};

struct tov_reg_key {
  char name[128];
  tov_reg_key* parent;  // null for the roots
  tov_reg_key* first_child;
  tov_reg_key* next_sibling;
  tov_reg_value* first_value;
};

extern tov_reg_key g_roots[kRegRootCount];
extern const char* const g_root_names[kRegRootCount];
extern const char* g_reg_file;  // the loaded settings file; null: nothing is ever written

// Emulated advapi32 functions (Windows error codes).
u32 r_RegOpenKeyA(u32 key, u32 path, u32 result);
u32 r_RegOpenKeyExA(u32 key, u32 path, u32 options, u32 access, u32 result);
u32 r_RegCreateKeyA(u32 key, u32 path, u32 result);
u32 r_RegCreateKeyExA(u32 key, u32 path, u32 reserved, u32 cls, u32 options, u32 access, u32 security,
                      u32 result, u32 disposition);
u32 r_RegCloseKey(u32 key);
u32 r_RegQueryValueExA(u32 key, u32 name, u32 reserved, u32 type, u32 data, u32 size);
u32 r_RegSetValueExA(u32 key, u32 name, u32 reserved, u32 type, u32 data, u32 size);
u32 r_RegDeleteValueA(u32 key, u32 name);
u32 r_RegDeleteKeyA(u32 key, u32 path);
u32 r_RegEnumKeyA(u32 key, u32 index, u32 name, u32 size);
u32 r_RegEnumKeyExA(u32 key, u32 index, u32 name, u32 size, u32 reserved, u32 cls, u32 cls_size, u32 time);
u32 r_RegQueryInfoKeyA(u32 key, u32 cls, u32 cls_size, u32 reserved, u32 subkeys, u32 longest_subkey,
                       u32 longest_class, u32 values, u32 longest_value_name, u32 longest_value,
                       u32 security_size, u32 time);

// The key node behind a root value or an open key handle; null for anything else.
tov_reg_key* hle_reg_key(u32 handle);

// Host side. `key` is a root value or an open key handle; the path below it is created. These do
// not write the file: the caller calls hle_reg_flush when it is done.
void hle_reg_set_dword(u32 key, const char* path, const char* name, u32 value);
void hle_reg_set_string(u32 key, const char* path, const char* name, const char* text);

// Reads the settings file into the tree (without clearing it first). 0 when it was read or does
// not exist (it is then created at the first write); 1 on any error. The path is kept, not copied.
[[nodiscard]] int hle_reg_load(const char* path);
// Applies the lines of settings-file text to the tree; `name` only appears in messages. 0, or 1
// after "[reg] invalid settings in NAME at line N". Does not touch g_reg_file.
int hle_reg_parse(const char* name, const char* text, u64 size);
// Rewrites the settings file atomically from the whole tree: 0 (also when no file was loaded) or 5.
[[nodiscard]] int hle_reg_flush();

// Empty roots and no settings file, as at start-up (also run by tov_reset_all).
void hle_reg_clear();
