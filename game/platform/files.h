// The game's file layer: plain data files kept in a table of 8, and bundles (numbered files
// holding numbered members behind a directory, the resident file that serves as bundle 13,
// and the numbered-files source whose member n is the whole numbered file n).
//
// Every count, size and offset a file gives is checked against the file and the memory it
// goes to before use; a bad one fails that load with one "[data] ..." line naming the file and
// member, and never reads or writes outside either.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 open_file_table = 0x47F010;
inline constexpr u32 kOpenFileSlots = 8;
inline constexpr guest_word<u32> open_file_count{0x47F004};
inline constexpr guest_word<u32> resident_image{0x47F000};
inline constexpr guest_word<u32> numbered_files_source{0x455998};
inline constexpr guest_word<u32> bundle_count_word{0x4626E4};

// Texts of the game data.
inline constexpr u32 numbered_file_format = 0x4559E4;
inline constexpr u32 resident_file_name = 0x4559F4;
inline constexpr u32 too_many_files_text = 0x45599C;
inline constexpr u32 unknown_handle_text = 0x4559B8;
inline constexpr u32 files_still_open_format = 0x455A04;

inline constexpr u32 kResidentBundle = 13;
enum : u32 { kSourceNumberedFiles = 1, kSourceResident = 2 };

#pragma pack(push, 1)
struct bundle_record {
  u32 count;
  u32 directory;  // count + 1 entries of 16 bytes
  u32 source;     // 1 numbered files, 2 the resident image, else the bundle file's handle
};
struct open_member {
  u32 size;
  u32 bundle;
  u32 source;
  u32 position;
};
#pragma pack(pop)
static_assert(sizeof(bundle_record) == 12 && sizeof(open_member) == 16);

// The directory entry of member n: its size at +4 and offset at +8.
inline constexpr u32 kDirectoryEntry = 16;

// The name of an open file's handle (or "the resident file"), for "[data]" lines.
const char* file_source_name(u32 source);
u32 file_open(u32 path);
u32 file_close(u32 handle);
u32 file_read(u32 handle, u32 buffer, u32 count);
u32 file_size(u32 handle);
u32 file_seek(u32 handle, u32 distance, u32 method);

// Each answers 1, or 0 when the load failed (the "[data]" line says why).
u32 file_open_bundle(u32 ignored, u32 record, u32 n);
u32 file_read_bundle_directory(u32 record);
void file_close_bundle(u32 record);
u32 file_load_resident();
// Makes `size` bytes at `image` the resident bundle once its directory checks out.
u32 file_use_resident(u32 image, u32 size);
u32 file_open_member(u32 record, u32 member, u32 n);
void file_close_member(u32 member);
u32 file_read_member_bytes(u32 member, u32 buffer, u32 count);
u32 file_read_member(u32 member, u32 request, u32 buffer, u32 count, u32 completion);
u32 file_load_member(u32 record, u32 n);
void file_close_all();
