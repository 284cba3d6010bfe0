// Emulated kernel32 file functions: file handles and I/O, folder searches and whole-file
// operations, and file mappings.
#pragma once

#include "platform/file_io.h"
#include "runtime/kernel32_env.h"
#include "runtime/types.h"

inline constexpr u32 kInvalidHandleValue = 0xFFFFFFFFu;

// The object behind a file handle.
struct tov_guest_file {
  int fd;
};

// Host descriptor of a guest handle: 0..2 for the standard handles, the descriptor of an open
// file handle, -1 for anything else.
int hle_file_fd(u32 handle);

// The file-call trace switch: on when HLE_FILETRACE exists (read once) or hle_filetrace_on is set.
extern int hle_filetrace_on;
int hle_filetrace();

// Windows last-error code for the host file layer's last failure.
u32 hle_file_error_code();
// Attribute word for a host status: directory 0x10 or archive 0x20, plus read-only 0x01.
u32 hle_file_attributes(const tov_file_status& st);

// File handles and I/O.
u32 k_CreateFileA(u32 name, u32 access, u32 share, u32 security, u32 disposition, u32 flags, u32 templ);
u32 k_ReadFile(u32 handle, u32 buffer, u32 count, u32 read, u32 overlapped);
u32 k_WriteFile(u32 handle, u32 data, u32 count, u32 written, u32 overlapped);
u32 k_SetFilePointer(u32 handle, u32 low, u32 high, u32 method);
u32 k_GetFileSize(u32 handle, u32 high);
u32 k_SetEndOfFile(u32 handle);
u32 k_FlushFileBuffers(u32 handle);
u32 k_GetFileType(u32 handle);
u32 k_GetFileInformationByHandle(u32 handle, u32 info);
u32 k_CloseHandle(u32 handle);
u32 k__lopen(u32 name, u32 mode);
u32 k__lcreat(u32 name, u32 attribute);
u32 k_OpenFile(u32 name, u32 ofs, u32 style);
u32 k__lread(u32 handle, u32 buffer, u32 count);
u32 k__lwrite(u32 handle, u32 data, u32 count);
u32 k__llseek(u32 handle, u32 offset, u32 origin);
u32 k__lclose(u32 handle);

// Folder searches and whole-file operations.
u32 k_FindFirstFileA(u32 pattern, u32 data);
u32 k_FindNextFileA(u32 handle, u32 data);
u32 k_FindClose(u32 handle);
u32 k_CopyFileA(u32 existing, u32 target, u32 fail_if_exists);
u32 k_MoveFileA(u32 existing, u32 target);
u32 k_DeleteFileA(u32 name);
u32 k_CreateDirectoryA(u32 name, u32 security);
u32 k_RemoveDirectoryA(u32 name);
u32 k_GetFileAttributesA(u32 name);
u32 k_SetFileAttributesA(u32 name, u32 attributes);
u32 k_GetFullPathNameA(u32 name, u32 size, u32 buffer, u32 file_part);
// The search pattern match: '*' and '?', letters in either case, and the DOS rules for names
// without an extension ("FOO." and "A*.").
bool hle_find_match(const char* pattern, const char* name);

// File mappings.
struct tov_file_mapping {
  int fd;  // a duplicate owned by the mapping; -1 = memory only
  u64 size;
  u32 writable;       // the protection allows writing
  u32 copy_on_write;  // PAGE_WRITECOPY: views never write to the file
  int references;     // the handle, plus every DIB section placed in the mapping
  u32 block;          // memory-only backing for DIB sections; 0 until the first acquire
};

u32 k_CreateFileMappingA(u32 file, u32 security, u32 protection, u32 size_high, u32 size_low, u32 name);
u32 k_MapViewOfFile(u32 mapping, u32 access, u32 offset_high, u32 offset_low, u32 count);
u32 k_UnmapViewOfFile(u32 address);
// For CreateDIBSection: the mapping with one more reference and the guest address of `offset` in
// its block, or null with a last error.
tov_file_mapping* hle_mapping_acquire(u32 handle, u32 offset, u32 count, u32* address);
void hle_mapping_release(tov_file_mapping* mapping);
