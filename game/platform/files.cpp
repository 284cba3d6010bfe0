/*
 * Opens, reads and closes data files through Windows calls and finds numbered members in bundles
 * on top of that. Handles sit in an eight-slot guest table, with their names kept host-side under
 * the same index for messages. A bundle's source is 1, 2 or a file handle, and the member
 * functions branch on it. A directory has to pass directory_fits before its record or the resident
 * image is put to use; members are then read at their own positions while the bundle is open.
 * Failed opens, reads, sizings and seeks go through with_retry.
 */
#include "game/platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/platform/error_box.h"
#include "game/platform/memory.h"
#include "game/platform/ui_strings.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kGenericRead = 0x80000000u, kShareRead = 1, kOpenExisting = 3, kSequentialScan = 0x08000000;
constexpr u32 kInvalidHandle = 0xFFFFFFFFu;

// Host-side notes for the "[data]" lines and the checks: the names of the open files and the
// size of the resident image.
char g_file_names[kOpenFileSlots][260];
u32 g_resident_size = 0;

// Clears only the host-side notes; the guest's handle table and count are not touched here.
void files_reset() {
  std::memset(g_file_names, 0, sizeof g_file_names);
  g_resident_size = 0;
}
TOV_ON_RESET(files_reset);

u32 table_slot(u32 i) { return open_file_table + 4 * i; }

const char* name_of(u32 source) { return file_source_name(source); }

// Retries a Windows file call while it answers `failure`.
template <class Call>
u32 with_retry(const char* what, u32 failure, Call call) {
  u32 r;
  // The result is never `failure`, so callers need not test for it: app_error_box_retry ends the
  // process once its retries are used up.
  for (u32 attempt = 0; (r = call()) == failure; ++attempt) app_error_box_retry(attempt, what, ui_file_error);
  return r;
}

// Numbered file n, named with the game's format into a 256-byte buffer; 0 when not opened.
u32 open_numbered(u32 n) {
  const u32 mark = hle_scratch_mark();
  const u32 name = hle_scratch(256);
  win32_call<"wsprintfA">(name, numbered_file_format, n);
  const u32 handle = file_open(name);
  // The name can go now, because file_open keeps its own copy in g_file_names.
  hle_scratch_release(mark);
  return handle;
}

// End of the header and the member records of a bundle of `count` members: where member data may
// start. The directory read from offset 4 runs 4 bytes past it, into the data or past the file's end.
u64 records_end(u32 count) { return (static_cast<u64>(count) + 1) * kDirectoryEntry; }

// Checks a directory of `count` members against a source of `bytes` bytes: the records lie inside
// it, every member lies after the records and inside it, and no two members share bytes.
bool directory_fits(const char* name, u32 directory, u32 count, u64 bytes) {
  const u64 data_start = records_end(count);
  if (data_start > bytes) {
    std::fprintf(stderr, "[data] %s: %u members do not fit a file of %llu bytes\n", name, count,
                 static_cast<unsigned long long>(bytes));
    return false;
  }
  struct range {
    u64 start, end;
    u32 n;
  };
  std::vector<range> ranges;
  ranges.reserve(count);
  for (u32 n = 1; n <= count; ++n) {
    // `directory` holds the file from offset 4 on, so member n has its size at file offset 16n + 8
    // and its position at 16n + 12. For n = 3 these are 56 and 60, and the records end at 64, as
    // records_end(3) says.
    const u32 size = rd32(directory + kDirectoryEntry * n + 4);
    const u32 offset = rd32(directory + kDirectoryEntry * n + 8);
    // The sum is made in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 with size 0x20 ends at
    // 0x100000010, not at 0x10, and is refused.
    const u64 end = static_cast<u64>(offset) + size;
    if (offset < data_start || end > bytes) {
      std::fprintf(stderr, "[data] %s: member %u (%u bytes at %u) lies outside the file's data\n", name, n,
                   size, offset);
      return false;
    }
    // An empty member has no bytes to share, so it skips the overlap check, but its offset has
    // already passed the bounds test.
    if (size != 0) ranges.push_back({offset, end, n});
  }
  // Once sorted by start, comparing neighbours is enough: if each range starts at or after the
  // previous end, no two can overlap. Ranges that only touch, such as 64-100 and 100-120, pass.
  std::sort(ranges.begin(), ranges.end(), [](const range& a, const range& b) { return a.start < b.start; });
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].start < ranges[i - 1].end) {
      std::fprintf(stderr, "[data] %s: member %u overlaps member %u\n", name, ranges[i].n, ranges[i - 1].n);
      return false;
    }
  }
  return true;
}

}  // namespace

const char* file_source_name(u32 source) {
  if (source == kSourceResident) return "the resident file";
  // The text returned is the slot's own buffer, which is emptied when the handle is closed, so
  // messages have to be printed before file_close.
  for (u32 i = 0; i < kOpenFileSlots; ++i)
    if (rd32(open_file_table + 4 * i) == source && source != 0) return g_file_names[i];
  return "a data file";
}

u32 file_open(u32 path) {
  // A full table is the one case that returns 0; a file that cannot be opened goes through the
  // retry box instead.
  if (open_file_count >= kOpenFileSlots) {
    win32_call<"OutputDebugStringA">(too_many_files_text);
    return 0;
  }
  char what[300];
  std::snprintf(what, sizeof what, "opening %s", guest_str(path));
  const u32 handle = with_retry(what, kInvalidHandle, [&] {
    return win32_call<"CreateFileA">(path, kGenericRead, kShareRead, 0, kOpenExisting, kSequentialScan, 0);
  });
  open_file_count = open_file_count + 1;
  // A free slot exists here because the count was below 8 and the functions here change the count
  // and the table together.
  for (u32 i = 0; i < kOpenFileSlots; ++i) {
    if (rd32(table_slot(i)) == 0) {
      wr32(table_slot(i), handle);
      std::snprintf(g_file_names[i], sizeof g_file_names[i], "%s", guest_str(path));
      break;
    }
  }
  return handle;
}

u32 file_close(u32 handle) {
  for (u32 i = 0; i < kOpenFileSlots; ++i) {
    // Free slots hold 0, so without the first test closing handle 0 would match one and take the
    // count down wrongly.
    if (handle != 0 && rd32(table_slot(i)) == handle) {
      const u32 r = win32_call<"CloseHandle">(handle);
      open_file_count = open_file_count - 1;
      wr32(table_slot(i), 0);
      g_file_names[i][0] = 0;
      return r;
    }
  }
  win32_call<"OutputDebugStringA">(unknown_handle_text);
  return 0;
}

u32 file_read(u32 handle, u32 buffer, u32 count) {
  char what[300];
  std::snprintf(what, sizeof what, "reading %s", name_of(handle));
  const u32 mark = hle_scratch_mark();
  const u32 done = hle_scratch(4);
  // A read cut short by the end of the file still succeeds, and the byte count in `done` is not
  // passed on. The directory read relies on this.
  const u32 r = with_retry(what, 0, [&] { return win32_call<"ReadFile">(handle, buffer, count, done, 0); });
  hle_scratch_release(mark);
  return r;
}

u32 file_size(u32 handle) {
  char what[300];
  std::snprintf(what, sizeof what, "sizing %s", name_of(handle));
  return with_retry(what, kInvalidHandle, [&] { return win32_call<"GetFileSize">(handle, 0); });
}

u32 file_seek(u32 handle, u32 distance, u32 method) {
  char what[300];
  std::snprintf(what, sizeof what, "seeking in %s", name_of(handle));
  return with_retry(what, kInvalidHandle,
                    [&] { return win32_call<"SetFilePointer">(handle, distance, 0, method); });
}

u32 file_open_bundle(u32, u32 record, u32 n) {
  bundle_record* r = guest_rec<bundle_record>(record);
  // The resident image is the file as loaded: a member count, then the directory 4 bytes in. The
  // record therefore points into the image and owns neither a handle nor a block.
  if (n == kResidentBundle) {
    if (resident_image == 0) {
      std::fprintf(stderr, "[data] bundle 13: the resident file is not loaded\n");
      *r = {};
      return 0;
    }
    *r = {rd32(resident_image), resident_image + 4, kSourceResident};
    return 1;
  }
  *r = {};
  // The record is already empty, so a failed open leaves one that file_close_bundle has nothing to
  // free from.
  const u32 handle = open_numbered(n);
  if (handle == 0) return 0;
  guest_rec<bundle_record>(record)->source = handle;
  return file_read_bundle_directory(record);
}

// Expects a record whose source is an open file handle. Count and directory are filled in only
// after every check has passed, and a refusal takes over closing that handle.
u32 file_read_bundle_directory(u32 record) {
  bundle_record* r = guest_rec<bundle_record>(record);
  const u32 source = r->source;
  // A refused directory closes the file, frees what was read of it and empties the record.
  const auto refuse = [&](u32 directory) {
    file_close(source);
    if (directory != 0) mem_free(directory);
    *guest_rec<bundle_record>(record) = {};
    return 0u;
  };
  const u32 bytes = file_size(source);
  file_seek(source, 0, 0);
  if (bytes < 4) {
    std::fprintf(stderr, "[data] %s: too short for a member count (%u bytes)\n", name_of(source), bytes);
    return refuse(0);
  }
  file_read(source, bundle_count_word.addr, 4);
  const u32 count = bundle_count_word;
  // Checked before the count sizes an allocation. In 32 bits a count of 0x10000000 would need just
  // 16 bytes; in 64 bits it needs 0x100000010 and is refused. What passes is at most `bytes`, so
  // the cast below loses nothing.
  if (records_end(count) > bytes) {
    std::fprintf(stderr, "[data] %s: %u members do not fit a file of %u bytes\n", name_of(source), count,
                 bytes);
    return refuse(0);
  }
  // The read runs 4 bytes past the last record; at the end of the file it comes up short, and the
  // zeroed allocation keeps those unused bytes 0.
  const u32 directory_bytes = static_cast<u32>(records_end(count));
  const u32 directory = mem_alloc(directory_bytes);
  if (directory == 0) return refuse(0);
  file_read(source, directory, directory_bytes);
  if (!directory_fits(name_of(source), directory, count, bytes)) return refuse(directory);
  r = guest_rec<bundle_record>(record);
  r->count = count;
  r->directory = directory;
  return 1;
}

void file_close_bundle(u32 record) {
  bundle_record* r = guest_rec<bundle_record>(record);
  // Only sources above 2 are file handles with a directory of their own. The resident bundle's
  // directory lies inside resident_image and must not be freed here. Emptying the record makes a
  // second close harmless.
  if (r->source > kSourceResident) {
    file_close(r->source);
    mem_free(r->directory);
  }
  *guest_rec<bundle_record>(record) = {};
}

// The numbered-files source is set up first, so it is usable even when the resident file does not
// load. On success resident_image owns the block, and file_close_all frees it.
u32 file_load_resident() {
  *guest_rec<bundle_record>(numbered_files_source) = {0, 0, kSourceNumberedFiles};
  const u32 handle = file_open(resident_file_name);
  if (handle == 0) return 0;
  const u32 size = file_size(handle);
  const u32 image = mem_alloc(size);
  if (image == 0) return 0;
  file_read(handle, image, size);
  if (!file_use_resident(image, size)) {
    mem_free(image);
    return 0;
  }
  return 1;
}

// On 1 the image belongs to the file layer and is later given to mem_free; on 0 it stays with the
// caller.
u32 file_use_resident(u32 image, u32 size) {
  const char* name = guest_str(resident_file_name);
  if (size < 4) {
    std::fprintf(stderr, "[data] %s: too short for a member count (%u bytes)\n", name, size);
    return 0;
  }
  if (!directory_fits(name, image + 4, rd32(image), size)) return 0;
  resident_image = image;
  g_resident_size = size;
  return 1;
}

u32 file_open_member(u32 record, u32 member, u32 n) {
  *guest_rec<open_member>(member) = {};
  guest_rec<open_member>(member)->bundle = record;
  const bundle_record r = guest_read<bundle_record>(record);
  if (r.source != kSourceNumberedFiles) {
    // Members are numbered from 1; entry 0 of the directory is not a member.
    if (n < 1 || n > r.count) {
      std::fprintf(stderr, "[data] %s: no member %u (the bundle has %u)\n", name_of(r.source), n, r.count);
      return 0;
    }
    open_member* m = guest_rec<open_member>(member);
    m->size = rd32(r.directory + kDirectoryEntry * n + 4);
    // The position is absolute within the bundle file or image. The member borrows the bundle's
    // source and opens nothing itself.
    m->position = rd32(r.directory + kDirectoryEntry * n + 8);
    m->source = r.source;
    return 1;
  }
  const u32 handle = open_numbered(n);
  if (handle == 0) return 0;
  guest_rec<open_member>(member)->source = handle;
  // The position stays 0 from the clearing above, since the member is the whole file.
  guest_rec<open_member>(member)->size = file_size(handle);
  return 1;
}

void file_close_member(u32 member) {
  const open_member m = guest_read<open_member>(member);
  // Only members of the numbered-files source own their handle. Closing any other would close the
  // bundle's file under its remaining members. The bundle record is read again here, so it has to
  // outlive the member.
  if (m.bundle != 0 && guest_read<bundle_record>(m.bundle).source == kSourceNumberedFiles && m.source != 0)
    file_close(m.source);
  *guest_rec<open_member>(member) = {};
}

u32 file_read_member_bytes(u32 member, u32 buffer, u32 count) {
  const open_member m = guest_read<open_member>(member);
  if (!guest_span_ok(buffer, count)) {
    std::fprintf(stderr, "[data] %s: a read of %u bytes has no room at 0x%08X\n", name_of(m.source), count,
                 buffer);
    return 0;
  }
  if (m.source == kSourceResident) {
    // Added in 64 bits so that a large count cannot wrap past the test.
    if (static_cast<u64>(m.position) + count > g_resident_size) {
      std::fprintf(stderr, "[data] the resident file: a read of %u bytes at %u passes its end (%u bytes)\n",
                   count, m.position, g_resident_size);
      return 0;
    }
    guest_copy_in(buffer, guest_host(resident_image + m.position), count);
  } else {
    // Members of one bundle share a handle and its file pointer, so each read seeks to its own
    // position first.
    file_seek(m.source, m.position, 0);
    file_read(m.source, buffer, count);
  }
  // Moves on only after a successful read, so consecutive calls continue: 50 bytes at 100 leave
  // the next read at 150.
  guest_rec<open_member>(member)->position = m.position + count;
  return 1;
}

// The read happens on the spot. The completion routine gets request + 8 and runs before this
// returns, after a failed read too, so it cannot take the call as a sign of success.
u32 file_read_member(u32 member, u32 request, u32 buffer, u32 count, u32 completion) {
  wr32(request + 36, 0);
  const u32 ok = file_read_member_bytes(member, buffer, count);
  if (completion != 0) recomp_icall(completion, {request + 8});
  return ok;
}

// Returns a block the caller has to free, or 0. The member record lives in scratch memory only for
// the length of the call.
u32 file_load_member(u32 record, u32 n) {
  const u32 mark = hle_scratch_mark();
  const u32 member = hle_scratch(sizeof(open_member));
  u32 block = 0;
  if (file_open_member(record, member, n)) {
    const u32 size = guest_read<open_member>(member).size;
    block = mem_alloc(size);
    if (block != 0 && !file_read_member_bytes(member, block, size)) {
      mem_free(block);
      block = 0;
    }
    // Also reached when the allocation or read failed, so that a numbered file does not keep its
    // table slot.
    file_close_member(member);
  }
  hle_scratch_release(mark);
  return block;
}

// Bundle and member records are not emptied, so handles still held in them are no longer valid
// after this.
void file_close_all() {
  if (open_file_count != 0) {
    app_debug_printf(files_still_open_format, {open_file_count.get()});
    for (u32 i = 0; i < kOpenFileSlots; ++i) {
      const u32 h = rd32(table_slot(i));
      if (h == 0) continue;
      win32_call<"CloseHandle">(h);
      wr32(table_slot(i), 0);
      g_file_names[i][0] = 0;
    }
    open_file_count = 0;
  }
  if (resident_image != 0) {
    mem_free(resident_image);
    resident_image = 0;
    g_resident_size = 0;
  }
}
