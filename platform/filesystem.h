// Host file-system layer: paths, folders, listings, atomic replacement and the error codes
// that the code above sees in place of the host's error numbers.
#pragma once

#include <cstdio>

#include "platform/file_io.h"
#include "platform/types.h"

enum tov_fs_error_code : int {
  TOV_FS_OTHER = 0,
  TOV_FS_NOT_FOUND = 1,
  TOV_FS_NOT_DIRECTORY = 2,
  TOV_FS_EXISTS = 3,
  TOV_FS_ACCESS = 4,
  TOV_FS_INTERRUPTED = 5,  // the caller may retry
};

// Classification and text of the calling thread's current error number.
int tov_fs_error();
const char* tov_fs_error_text();

struct tov_disk_info {
  u64 unit;  // bytes per counted unit; always 1 here
  u64 free_to_caller;
  u64 total;
  u64 total_free;
};

// One open folder listing; name and directory describe the entry last returned.
struct tov_directory {
  void* handle;
  char name[1024];
  int directory;
};

int tov_directory_create(const char* path);
int tov_directory_remove(const char* path);  // empty folders only
int tov_file_remove(const char* path);       // a symbolic link itself, never its target
// Moves a file or folder, replacing an existing target.
int tov_file_rename(const char* from, const char* to);
// Moves a file or folder; fails with the "exists" error when the target exists. Never
// replaces, not even where the host lacks an atomic no-replace move.
int tov_file_rename_noreplace(const char* from, const char* to);

// The current folder into buffer; null when it does not fit.
char* tov_fs_current_directory(char* buffer, u64 size);
int tov_fs_enter_directory(const char* path);
// Absolute form of an existing path in a new heap string (free with std::free), or null.
char* tov_fs_canonical_path(const char* path);
int tov_fs_readable(const char* path);
const char* tov_fs_device_path(int console);
// Host root of drive letter index 0..25; null for any other index.
const char* tov_fs_default_drive_root(int index);
int tov_fs_disk_info(const char* path, tov_disk_info* info);

// Every entry, "." and ".." included, in the host's order. Null when the folder cannot be
// listed (error number set); tov_directory_next answers the entry's name, null at the end.
tov_directory* tov_directory_open(const char* path);
const char* tov_directory_next(tov_directory* listing);
void tov_directory_close(tov_directory* listing);

// Atomic replacement of a file: begin creates an exclusive temporary beside the target
// ("%s.%lu.%u": target, process id, sequence) and answers a write stream on it, with
// *temporary a heap name (free with std::free); commit flushes, syncs and moves it over the
// target. On failure the temporary is removed and the error number is the first failure's.
std::FILE* tov_fs_replace_begin(const char* target, char** temporary);
int tov_fs_replace_commit(std::FILE* stream, const char* temporary, const char* target);

// The per-user preference folder of an application (made when missing), ending in a separator;
// 0, -1 when it cannot be located (text in tov_fs_preference_error), -2 when it does not fit.
int tov_fs_preference_folder(const char* organisation, const char* application, char* out, u64 size);
const char* tov_fs_preference_error();

// root + "/" + relative, each component of relative matched without regard to ASCII letter
// case where no exact name exists. 0 with the host path in out; -1 with the error number set
// (ENOENT: nothing matches, ENAMETOOLONG, ENOTDIR, or ELOOP when a folder on the way is a
// symbolic link). out holds the path as far as it was resolved either way.
int tov_fs_resolve_nocase(const char* root, const char* relative, char* out, u64 size);
