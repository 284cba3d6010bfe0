// Emulated kernel32: folder searches and whole-file operations (copy, move, delete, folders,
// attributes, full path names).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/guest_string.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

namespace {

// Answers folder searches and whole-file requests from the guest by turning its path strings into
// host paths and calling the platform file layer. A wildcard search takes a snapshot: the first
// call lists the folder, and a base folder beneath it if there is one, then merges and sorts the
// names, and later calls walk that list through a handle. The search state belongs to its handle,
// and find_closer frees it. Operations that change the disk call hle_path_changed once they
// succeed, and failures mostly leave a last-error code for the guest.
constexpr u32 kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr u32 kPathSize = 1024;
constexpr size_t kFindNameMax = 259;

// One matched name. Only the name and its side are kept, because the status is looked up again
// when the item is handed out; from_base picks which of the two folders that lookup uses.
struct tov_find_item {
  char name[kFindNameMax + 1];
  u32 from_base;
};

// Everything one search handle owns. A search for a plain name leaves items empty, as its single
// answer is written by the first call.
struct tov_find_state {
  tov_directory* primary_listing;
  tov_directory* base_listing;
  char primary_path[kPathSize];
  char base_path[kPathSize];
  char pattern[kFindNameMax + 1];
  u32 wildcard;
  std::vector<tov_find_item> items;
  // Index of the item the next k_FindNextFileA call returns; the first call has already handed out
  // item 0 of a pattern search.
  u32 next;
};

// Frees a search completely. It serves as the closer for search handles and is also called
// directly for a search that ends before it has a handle, so either listing may still be null.
void find_closer(void* object) {
  tov_find_state* s = static_cast<tov_find_state*>(object);
  if (s->primary_listing) tov_directory_close(s->primary_listing);
  if (s->base_listing) tov_directory_close(s->base_listing);
  delete s;
}

// FILETIME counts 100 ns steps from 1601, while the host counts seconds from 1970, so the constant
// shifts the origin. For 1 second and 500 ns the sum is 10000000 + 5 + the constant.
u64 filetime(i64 seconds, u64 nanoseconds) {
  return static_cast<u64>(seconds * 10000000 + static_cast<i64>(nanoseconds / 100) + 116444736000000000ll);
}

// The status is read when the item is handed out; an entry whose status fails keeps its name.
void fill_find(u32 data, const char* folder, const char* name) {
  WIN32_FIND_DATAA d{};
  // Holds the longest pair: a folder of 1023 characters, the slash, a name of 259 and the NUL make
  // 1284.
  char path[1300];
  std::snprintf(path, sizeof path, "%s/%s", folder, name);
  tov_file_status st{};
  if (tov_path_stat(path, &st) == 0) {
    d.dwFileAttributes = hle_file_attributes(st);
    d.ftCreationTime = filetime(st.write_seconds, st.write_nanoseconds);
    d.ftLastWriteTime = d.ftCreationTime;
    d.ftLastAccessTime = filetime(st.access_seconds, st.access_nanoseconds);
    d.nFileSizeHigh = static_cast<u32>(st.size >> 32);
    d.nFileSizeLow = static_cast<u32>(st.size);
  }
  std::snprintf(d.cFileName, sizeof d.cFileName, "%s", name);
  guest_write(data, d);
}

void fill_item(tov_find_state* s, u32 data, const tov_find_item& item) {
  fill_find(data, item.from_base ? s->base_path : s->primary_path, item.name);
}

bool is_dots(const char* n) { return std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0; }

// Adds the entries of one listing that match the pattern. The primary listing has to go first,
// because base entries are checked against what is already in items.
void list_dir(tov_find_state* s, tov_directory* listing, u32 from_base) {
  if (!listing) return;
  while (tov_directory_next(listing)) {
    const char* n = listing->name;
    // The dot entries come from the primary listing alone and only for a real wildcard, so a
    // merged folder shows them once and "FOO." never sees them.
    if (is_dots(n) && (from_base || !s->wildcard)) continue;
    if (!hle_find_match(s->pattern, n)) continue;
    // A base entry is hidden by an entry of the same name in any letter case, so the primary
    // folder's file wins and the guest sees one of them.
    if (from_base) {
      const bool present = std::any_of(s->items.begin(), s->items.end(), [n](const tov_find_item& i) {
        return tov_string_compare_case(i.name, n) == 0;
      });
      if (present) continue;
    }
    if (s->items.size() == s->items.capacity()) s->items.reserve(s->items.size() + 64);
    tov_find_item item{};
    // The item starts zeroed and at most 259 bytes are copied, so the last byte stays 0 and the
    // name is terminated even when cut.
    std::memcpy(item.name, n, strnlen(n, kFindNameMax));
    item.from_base = from_base;
    s->items.push_back(item);
  }
}

int dots_rank(const char* n) {
  if (std::strcmp(n, ".") == 0) return 0;
  if (std::strcmp(n, "..") == 0) return 1;
  return 2;
}

// Puts "." first and ".." second, then the rest without regard to case. Equal dot ranks return
// false, which keeps this the strict ordering std::sort requires.
bool by_name(const tov_find_item& a, const tov_find_item& b) {
  const int ra = dots_rank(a.name), rb = dots_rank(b.name);
  if (ra != rb || ra < 2) return ra < rb;
  return tov_string_compare_case(a.name, b.name) < 0;
}

// True when what remains of the pattern asks for no more than an optional extension, so "FOO." and
// "FOO.*" both match the name FOO.
bool rest_is_dot(const char* p) { return std::strcmp(p, ".") == 0 || std::strcmp(p, ".*") == 0; }

// Matches one character at a time and recurses only at a star. A '?' needs a character to stand
// for, because the end of the name is tested before it.
bool wild(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      // Tries the rest of the pattern at every position of the name, the terminating NUL included,
      // so a star can also stand for nothing.
      for (const char* at = n;; ++at) {
        if (wild(p, at)) return true;
        if (!*at) break;
      }
      return rest_is_dot(p);
    }
    if (!*n) return rest_is_dot(p);
    if (*p != '?' && *p != *n && (*p ^ *n) != 0x20) return false;
    ++p;
    ++n;
  }
  return !*n;
}

// Hands the state over to a new handle. If none can be allocated the state is freed here, so the
// caller must not touch it after this call.
u32 search_handle(tov_find_state* s) {
  const u32 h = hle_handle_alloc(TOV_HANDLE_FIND, s);
  if (!h) {
    find_closer(s);
    return kInvalidHandleValue;
  }
  return h;
}

u32 not_found(const char* pattern) {
  if (hle_filetrace()) std::fprintf(stderr, "[file] FindFirstFileA \"%s\": not found\n", pattern);
  hle_set_last_error(kErrorFileNotFound);
  return kInvalidHandleValue;
}

// Copies src into dst through the descriptors; false with the last error set on a failure.
bool copy_data(int in, int out, std::vector<u8>& buf) {
  for (;;) {
    const auto n = tov_file_read(in, buf.data(), buf.size());
    if (n == 0) return true;
    if (n < 0) {
      if (tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      hle_set_last_error(hle_file_error_code());
      return false;
    }
    size_t done = 0;
    // A write may take fewer bytes than asked, so the rest is offered again. An interrupted write
    // is repeated, while a write of 0 bytes ends the copy, since done would never advance.
    while (done < static_cast<size_t>(n)) {
      const auto w = tov_file_write(out, buf.data() + done, static_cast<size_t>(n) - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
      } else if (w == 0 || tov_fs_error() != TOV_FS_INTERRUPTED) {
        hle_set_last_error(w == 0 ? kErrorFileNotFound : hle_file_error_code());
        return false;
      }
    }
  }
}

// The answer to a host change of the file system: 1 with the listings renewed, or 0 with its error.
u32 change_result(int host_result) {
  if (host_result != 0) {
    hle_set_last_error(hle_file_error_code());
    return 0;
  }
  hle_path_changed();
  return 1;
}

}  // namespace

bool hle_find_match(const char* pattern, const char* name) {
  // These two patterns match every name, including names without a dot.
  if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return true;
  return wild(pattern, name);
}

u32 k_FindFirstFileA(u32 pattern, u32 data) {
  const char* guest = guest_str(pattern);
  if (!guest) return kInvalidHandleValue;
  // The static initializer registers the closer once, before the first search handle can exist.
  static const bool closer_set = (hle_handle_set_closer(TOV_HANDLE_FIND, find_closer), true);
  (void)closer_set;

  const char* name = guest;
  // Splits after the last separator or drive colon: "C:\DATA\*.SAV" gives the folder "C:\DATA\"
  // and the pattern "*.SAV". A name without a separator searches ".".
  for (const char* p = guest; *p; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  }
  const std::string folder = name == guest ? std::string(".") : std::string(guest, name);
  tov_find_state* s = new tov_find_state{};
  hle_host_path_base(folder.c_str(), s->primary_path, sizeof s->primary_path);
  char overlay[kPathSize];
  // With an overlay, the resolved folder becomes the base and the overlay takes its place as
  // primary. The base path must be saved before primary_path is overwritten.
  if (hle_overlay_of(s->primary_path, overlay, sizeof overlay) == 1) {
    s->base_listing = tov_directory_open(s->primary_path);
    if (s->base_listing) {
      std::snprintf(s->base_path, sizeof s->base_path, "%s", s->primary_path);
      std::snprintf(s->primary_path, sizeof s->primary_path, "%s", overlay);
    }
  }
  std::snprintf(s->pattern, sizeof s->pattern, "%s", name);
  s->wildcard = std::strpbrk(s->pattern, "*?") ? 1 : 0;
  // A name with a trailing '.' means the name without an extension ("FOO." finds FOO), which only
  // the pattern match knows; "." and ".." themselves stay plain names.
  const size_t n = std::strlen(s->pattern);
  // The strspn test excludes names made of dots alone.
  const bool trailing_dot = n > 0 && s->pattern[n - 1] == '.' && std::strspn(s->pattern, ".") != n;

  if (s->wildcard || trailing_dot) {
    s->primary_listing = tov_directory_open(s->primary_path);
    list_dir(s, s->primary_listing, 0);
    list_dir(s, s->base_listing, 1);
    // Sorting after both listings are in mixes overlay and base names into one order, independent
    // of the order the host returns them in.
    std::sort(s->items.begin(), s->items.end(), by_name);
    if (!s->primary_listing || s->items.empty()) {
      find_closer(s);
      return not_found(guest);
    }
    fill_item(s, data, s->items[0]);
    s->next = 1;
    if (hle_filetrace()) std::fprintf(stderr, "[file] FindFirstFileA \"%s\" in %s\n", guest, s->primary_path);
    return search_handle(s);
  }

  // One named file or folder, in its stored spelling.
  char host[kPathSize];
  tov_file_status st{};
  if (!hle_host_path(guest, host, sizeof host) || tov_path_stat(host, &st) != 0) {
    find_closer(s);
    return not_found(guest);
  }
  const char* slash = std::strrchr(host, '/');
  std::string dir;
  const char* file;
  if (!slash) {
    dir = ".";
    file = host;
  } else {
    // For a host path such as "/FOO" the part before the slash is empty, so the root has to be
    // named explicitly.
    dir = slash == host ? std::string("/") : std::string(host, static_cast<size_t>(slash - host));
    file = slash + 1;
  }
  fill_find(data, dir.c_str(), file);
  return search_handle(s);
}

// Walks the snapshot made by the first call. A file removed since then is still returned by name,
// but its attributes, times and size are zero because its status can no longer be read.
u32 k_FindNextFileA(u32 handle, u32 data) {
  tov_find_state* s = static_cast<tov_find_state*>(hle_handle_obj(handle, TOV_HANDLE_FIND));
  if (!s || s->next >= s->items.size()) {
    hle_set_last_error(kErrorNoMoreFiles);
    return 0;
  }
  fill_item(s, data, s->items[s->next++]);
  return 1;
}

u32 k_FindClose(u32 handle) {
  // The type check comes first so that a handle of another kind is not closed through this call.
  if (!hle_handle_obj(handle, TOV_HANDLE_FIND)) return 0;
  return hle_handle_close(handle) ? 1 : 0;
}

u32 k_CopyFileA(u32 existing, u32 target, u32 fail_if_exists) {
  char src[kPathSize], probe[kPathSize], dst[kPathSize];
  hle_host_path(guest_str(existing), src, sizeof src);
  // The target is resolved twice: the read lookup tells whether it already exists, and the write
  // lookup gives the path where the copy is created.
  const bool target_exists = hle_host_path(guest_str(target), probe, sizeof probe) != 0;
  hle_host_path_for_write(guest_str(target), dst, sizeof dst, 0);
  if (fail_if_exists && target_exists) {
    hle_set_last_error(kErrorFileExists);
    return 0;
  }
  const int in = tov_file_open(src, TOV_OPEN_READ);
  if (in < 0) {
    hle_set_last_error(kErrorFileNotFound);
    return 0;
  }
  std::vector<u8> buf(64 * 1024);
  bool ok;
  if (fail_if_exists) {
    // Created exclusively, so a target that appeared meanwhile is never overwritten; a partial
    // copy is ours and is removed.
    const int out = tov_file_open(dst, TOV_OPEN_WRITE | TOV_OPEN_CREATE | TOV_OPEN_EXCLUSIVE);
    if (out < 0) {
      hle_set_last_error(tov_fs_error() == TOV_FS_EXISTS ? kErrorFileExists : kErrorFileNotFound);
      tov_file_close(in);
      return 0;
    }
    ok = copy_data(in, out, buf);
    // Closing can report a write error that was delayed until then, so it counts as a copy
    // failure. An earlier error keeps its own last-error code.
    if (tov_file_close(out) != 0 && ok) {
      hle_set_last_error(hle_file_error_code());
      ok = false;
    }
    if (!ok) tov_file_remove(dst);
  } else {
    // Written beside the target and moved over it, so a failed copy leaves the old target as it
    // was (copying a file onto itself included).
    char* temporary = nullptr;
    std::FILE* stream = tov_fs_replace_begin(dst, &temporary);
    if (!stream) {
      hle_set_last_error(kErrorFileNotFound);
      tov_file_close(in);
      return 0;
    }
    ok = true;
    for (;;) {
      const auto n = tov_file_read(in, buf.data(), buf.size());
      if (n == 0) break;
      if (n < 0) {
        if (tov_fs_error() == TOV_FS_INTERRUPTED) continue;
        hle_set_last_error(hle_file_error_code());
        ok = false;
        break;
      }
      if (std::fwrite(buf.data(), 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n)) break;
    }
    if (!ok) {
      // On a read failure the stream is closed and the temporary file removed, and dst has not
      // been touched.
      std::fclose(stream);
      tov_file_remove(temporary);
    } else if (tov_fs_replace_commit(stream, temporary, dst) != 0) {
      hle_set_last_error(hle_file_error_code());
      ok = false;
    }
    // The path string from tov_fs_replace_begin is freed here on both the failed and the committed
    // route.
    std::free(temporary);
  }
  tov_file_close(in);
  if (ok) hle_path_changed();
  return ok ? 1 : 0;
}

u32 k_MoveFileA(u32 existing, u32 target) {
  char from[kPathSize], to[kPathSize];
  hle_host_path(guest_str(existing), from, sizeof from);
  hle_host_path(guest_str(target), to, sizeof to);
  return change_result(tov_file_rename(from, to));
}

u32 k_DeleteFileA(u32 name) {
  char host[kPathSize];
  if (!hle_host_path(guest_str(name), host, sizeof host) || tov_file_remove(host) != 0) {
    hle_set_last_error(kErrorFileNotFound);
    return 0;
  }
  hle_path_changed();
  return 1;
}

u32 k_CreateDirectoryA(u32 name, u32 /*security*/) {
  char host[kPathSize];
  hle_host_path_for_write(guest_str(name), host, sizeof host, 0);
  if (tov_directory_create(host) != 0) {
    // An existing folder gets its own code, so a guest can tell it from a folder that could not be
    // made.
    hle_set_last_error(tov_fs_error() == TOV_FS_EXISTS ? kErrorAlreadyExists : hle_file_error_code());
    return 0;
  }
  hle_path_changed();
  return 1;
}

u32 k_RemoveDirectoryA(u32 name) {
  char host[kPathSize];
  hle_host_path(guest_str(name), host, sizeof host);
  return change_result(tov_directory_remove(host));
}

u32 k_GetFileAttributesA(u32 name) {
  char host[kPathSize];
  tov_file_status st{};
  if (!hle_host_path(guest_str(name), host, sizeof host) || tov_path_stat(host, &st) != 0) {
    hle_set_last_error(kErrorFileNotFound);
    return kInvalidFileAttributes;
  }
  return hle_file_attributes(st);
}

u32 k_SetFileAttributesA(u32 name, u32 /*attributes*/) {
  char host[kPathSize];
  return hle_host_path(guest_str(name), host, sizeof host) ? 1 : 0;
}

u32 k_GetFullPathNameA(u32 name, u32 size, u32 buffer, u32 file_part) {
  const char* guest = guest_str(name);
  if (!guest) guest = "";
  std::string full;
  // A leading slash or a drive colon makes the name complete as given. Anything else is appended
  // to the current directory, and "." or ".." parts are not resolved. Testing guest[0] first keeps
  // an empty name from being read past its end.
  if (guest[0] == '/' || guest[0] == '\\' || (guest[0] && guest[1] == ':')) {
    full = guest;
  } else {
    char cwd[4096];
    if (tov_fs_current_directory(cwd, sizeof cwd)) full = cwd;
    full.push_back('/');
    full.append(guest);
  }
  // The length excludes the NUL. For "/g/A.TXT" it is 8: a size of 8 returns 9 and writes nothing,
  // while a size of 9 writes the text and returns 8.
  const u32 length = static_cast<u32>(full.size());
  // Too small or no buffer: nothing is written and the answer is the size needed.
  if (!buffer || size <= length) return length + 1;
  guest_copy_in(buffer, full.c_str(), full.size() + 1);
  if (file_part) {
    // The file part is a guest address inside buffer, just after the last separator. In "/g/A.TXT"
    // the cut is at 2, so it is buffer + 3.
    const size_t cut = full.find_last_of("\\/");
    wr32(file_part, buffer + (cut == std::string::npos ? 0 : static_cast<u32>(cut) + 1));
  }
  return length;
}
