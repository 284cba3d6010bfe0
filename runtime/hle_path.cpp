// Guest path mapping with its directory cache.
#include "runtime/hle_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "runtime/guest_string.h"
#include "runtime/reset.h"

namespace {

// Number of folder listings held at once; dir_find refills the slots in turn.
constexpr int kCacheEntries = 16;
// Longer components are cut to 511 characters before they are looked up and joined.
constexpr size_t kComponentMax = 511;
constexpr size_t kFolderMax = 1024;
constexpr size_t kCurrentMax = 767;
// overlay_canonical fails on a longer result, and overlay_of then answers -1 as if the path lay
// outside the base.
constexpr size_t kOverlayMax = 1023;
constexpr size_t kCopyPiece = 64 * 1024;

// One name of a listing, spelled as the host stores it; folder is 1 for a directory and 0
// otherwise.
struct dir_item {
  std::string name;
  u32 folder;
};

// The listing of one host folder. It may answer look-ups while its generation equals g_path_gen;
// after that dir_find throws it away.
struct tov_dir_cache_entry {
  bool used = false;
  std::string path;
  std::vector<dir_item> entries;
  u32 generation = 0;
};

// Host roots of A to Z, index 0 being A. The strings are owned here and released with std::free; a
// null entry makes drive_root ask the platform for its default.
char* g_drive[26];
// Both overlay strings are set or both are null, so testing g_overlay alone is enough before using
// either.
char* g_overlay_base = nullptr;
char* g_overlay = nullptr;
u32 g_path_gen = 1;
// Never freed: host threads may still map paths while the process ends.
tov_dir_cache_entry* g_dc = new tov_dir_cache_entry[kCacheEntries];
// Slot that the next miss overwrites, round robin; like g_dc it is guarded by g_dc_lock.
int g_dc_next = 0;
tov_mutex_cell g_dc_lock = nullptr;

bool is_sep(char c) { return c == '/' || c == '\\'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Needs a letter: setting bit 0x20 folds the case, so 'C' (0x43) and 'c' (0x63) both give 2.
int letter_index(char c) { return (c | 0x20) - 'a'; }

// Begins with '/' or '\' or with a drive letter, ':' and a separator.
bool is_absolute(const std::string& p) {
  return (!p.empty() && is_sep(p[0])) || (p.size() >= 3 && is_letter(p[0]) && p[1] == ':' && is_sep(p[2]));
}

bool ends_with_slash(const std::string& s) { return !s.empty() && s.back() == '/'; }

// `path` lies at or below `folder` (strictly: and is longer).
bool lies_under(const std::string& path, const std::string& folder, bool strictly) {
  if (path.compare(0, folder.size(), folder) != 0) return false;
  // A matching prefix must end at a component border: "/data2" is not under "/data". A folder that
  // ends in '/' carries its border already.
  if (!ends_with_slash(folder) && path.size() > folder.size() && path[folder.size()] != '/') return false;
  return !strictly || path.size() > folder.size();
}

const char* drive_root(int index) {
  return g_drive[index] ? g_drive[index] : tov_fs_default_drive_root(index);
}

// Copies into a caller buffer; a result that does not fit leaves it empty.
bool put(const std::string& s, char* out, size_t size) {
  if (!out || size == 0) return false;
  // Equal sizes do not fit either, because the NUL needs one more byte.
  if (s.size() >= size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

std::string current_directory() {
  char buf[kFolderMax];
  if (!tov_fs_current_directory(buf, sizeof buf)) return {};
  std::string s = buf;
  if (s.size() > kCurrentMax) s.resize(kCurrentMax);
  return s;
}

void list_folder(const std::string& folder, std::vector<dir_item>& items) {
  items.reserve(64);
  tov_directory* d = tov_directory_open(folder.c_str());
  // A folder that cannot be opened gives an empty listing, and dir_find caches that too. If the
  // folder is created later, it is seen only after hle_path_changed.
  if (!d) return;
  while (const char* name = tov_directory_next(d)) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    items.push_back({name, d->directory ? 1u : 0u});
  }
  tov_directory_close(d);
}

// Looks `name` up case-insensitively in the cached listing of `folder`.
bool dir_find(const std::string& folder, const std::string& name, std::string* stored, u32* is_folder) {
  // Read before the folder is listed: if a change is announced during the listing, the entry keeps
  // the older number and is dropped at the next look-up instead of passing as current.
  const u32 gen = std::atomic_ref(g_path_gen).load(std::memory_order_acquire);
  tov_mutex_guard guard(&g_dc_lock);
  tov_dir_cache_entry* hit = nullptr;
  for (int i = 0; i < kCacheEntries; ++i) {
    tov_dir_cache_entry& e = g_dc[i];
    if (!e.used || e.path != folder) continue;
    if (e.generation == gen) {
      hit = &e;
    } else {
      // Emptying the stale entry keeps a folder from having two entries, since the fresh listing
      // may go into another slot.
      e = tov_dir_cache_entry{};
    }
    break;
  }
  if (!hit) {
    hit = &g_dc[g_dc_next];
    g_dc_next = (g_dc_next + 1) % kCacheEntries;
    *hit = tov_dir_cache_entry{};
    list_folder(folder, hit->entries);
    hit->used = true;
    hit->path = folder;
    hit->generation = gen;
  }
  for (const dir_item& it : hit->entries) {
    // Where names differ only in ASCII case, the first in listing order wins.
    if (tov_string_compare_case(it.name.c_str(), name.c_str()) == 0) {
      if (stored) *stored = it.name.substr(0, kComponentMax);
      if (is_folder) *is_folder = it.folder;
      return true;
    }
  }
  return false;
}

// Existence test through the cache: the last component must match its stored name exactly.
bool cached_stat(const std::string& path, u32* is_folder) {
  const size_t s = path.rfind('/');
  // Listings leave out "." and "..", so a path ending in one is asked of the host.
  const bool dots = s != std::string::npos && (path.compare(s, std::string::npos, "/.") == 0 ||
                                               path.compare(s, std::string::npos, "/..") == 0);
  if (s == std::string::npos || s + 1 == path.size() || dots) {
    tov_file_status st;
    if (tov_path_stat(path.c_str(), &st) != 0) return false;
    if (is_folder) *is_folder = st.directory;
    return true;
  }
  const std::string folder = s == 0 ? std::string("/") : path.substr(0, s);
  if (folder.size() >= kFolderMax) return false;
  std::string stored;
  const std::string last = path.substr(s + 1);
  // dir_find ignores case, so the spelling is compared again: "/g/readme" fails when the folder
  // stores "README".
  return dir_find(folder, last, &stored, is_folder) && stored == last;
}

// Joins one component to `out`; `clamp` (may be null) is the root ".." never leaves.
bool join_component(std::string& out, std::string comp, const std::string* clamp) {
  if (comp == ".") return true;
  if (comp == "..") {
    if (clamp) {
      const std::string& c = *clamp;
      // With root "/g", ".." turns "/g/a" into "/g" and leaves "/g" as it is. With root "/", the
      // slash found in "/a" is part of the root itself, so the path becomes the root.
      if (lies_under(out, c, true)) {
        const size_t s = out.rfind('/');
        if (s != std::string::npos && s >= c.size())
          out.resize(s == 0 ? 1 : s);
        else
          out = c;
        if (!lies_under(out, c, false)) out = c;
      } else {
        out = c;
      }
      return true;
    }
    const size_t s = out.rfind('/');
    // Without a root, leading ".." components must pile up: "." becomes "..", then "../..", while
    // "a/b" goes back to "a".
    const bool last_is_up = out == ".." || (out.size() >= 3 && out.compare(out.size() - 3, 3, "/..") == 0);
    if (out.empty() || out == ".") {
      out.assign(2, '.');
    } else if (s == std::string::npos || last_is_up) {
      out += ends_with_slash(out) ? ".." : "/..";
    } else {
      out.resize(s == 0 ? 1 : s);
    }
    return true;
  }
  if (comp.size() > kComponentMax) comp.resize(kComponentMax);
  std::string stored;
  const bool found = dir_find(out.empty() ? std::string(".") : out, comp, &stored, nullptr);
  if (!out.empty() && !ends_with_slash(out)) out += '/';
  // A missing component is still joined, as the guest spelled it, so the result can name a file
  // yet to be created.
  out += found ? stored : comp;
  return found;
}

// Joins every component of `rest` (separated by runs of '\' and '/'); true when all were found.
bool join_all(std::string& out, const char* rest, const std::string* clamp) {
  bool all = true;
  const char* p = rest;
  while (*p) {
    while (is_sep(*p)) ++p;
    const char* q = p;
    while (*q && !is_sep(*q)) ++q;
    // join_component stands first in the && so that it runs even after a miss; the other order
    // would drop the remaining components.
    if (q > p) all = join_component(out, std::string(p, static_cast<size_t>(q - p)), clamp) && all;
    p = q;
  }
  return all;
}

// Builds the host path without the overlay and returns 1 if it exists, 0 if not; out is filled in
// both cases unless guest is null or the drive has no root.
int host_path_plain(const char* guest, std::string& out) {
  out.clear();
  if (!guest) return 0;
  const char* rest = guest;
  std::string clamp;
  bool clamped = false;
  int drive = -1;
  if (is_letter(guest[0]) && guest[1] == ':') {
    drive = letter_index(guest[0]);
    // What follows the colon is taken from the drive's root with or without a separator, so
    // "C:save" and "C:\save" map alike.
    rest = guest + 2;
  } else if (is_sep(guest[0])) {
    // A leading separator without a letter means index 2, drive C.
    drive = 2;
  }
  if (drive >= 0) {
    const char* root = drive_root(drive);
    if (!root) return 0;
    clamp = *root ? root : "/";
    clamped = true;
    out = clamp;
    while (is_sep(*rest)) ++rest;
  } else if (!*guest) {
    out.assign(1, '.');  // not a literal assignment: GCC 12 -Wrestrict false positive
  }
  join_all(out, rest, clamped ? &clamp : nullptr);
  if (out.empty()) out.assign(1, '.');
  return cached_stat(out, nullptr) ? 1 : 0;
}

// Absolute form with '/' separators for the overlay test; false when it cannot be made.
bool overlay_canonical(const char* host, std::string& result) {
  std::string a = host;
  if (!is_absolute(a)) {
    char buf[kFolderMax];
    const char* cwd = tov_fs_current_directory(buf, sizeof buf);
    if (cwd) {
      std::string c = buf;
      if (c.size() > kCurrentMax) c.resize(kCurrentMax);
      if (c == ".") c.clear();
      a = c + "/" + a;
    }
  }
  // Trailing slashes go, but the one that makes a root ("/" or "C:/") has to stay.
  size_t keep = 1;
  if (a.size() >= 3 && is_letter(a[0]) && a[1] == ':' && a[2] == '/') keep = 3;
  while (a.size() > keep && a.back() == '/') a.pop_back();
  std::string prefix;
  size_t pos;
  if (!a.empty() && is_sep(a[0])) {
    prefix = "/";
    pos = 1;
  } else if (a.size() >= 3 && is_letter(a[0]) && a[1] == ':' && is_sep(a[2])) {
    prefix = a.substr(0, 2) + "/";
    pos = 3;
  } else {
    return false;
  }
  std::vector<std::string> parts;
  while (pos <= a.size()) {
    size_t q = a.find('/', pos);
    if (q == std::string::npos) q = a.size();
    const std::string comp = a.substr(pos, q - pos);
    if (comp == "..") {
      // ".." is resolved in the text alone, and above the root it is dropped.
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    pos = q + 1;
  }
  result = prefix;
  for (size_t i = 0; i < parts.size(); ++i) result += (i ? "/" : "") + parts[i];
  return result.size() <= kOverlayMax;
}

// Returns -1 without an overlay or for a path not below the base, 1 when all components exist in
// the overlay, and 0 when one is missing. With base "/g" and overlay "/o", "/g/save/a.dat" gives
// "/o/save/a.dat".
int overlay_of(const std::string& host, std::string& out) {
  if (!g_overlay) return -1;
  std::string q;
  if (!overlay_canonical(host.c_str(), q)) return -1;
  const std::string overlay = g_overlay, base = g_overlay_base;
  // A path already inside the overlay is refused, so it is not mapped a second time.
  if (lies_under(q, overlay, false) || !lies_under(q, base, false)) return -1;
  out = overlay;
  return join_all(out, q.c_str() + base.size(), &overlay) ? 1 : 0;
}

// With the overlay on, an existing overlay file replaces the base path.
bool prefer_overlay(std::string& path) {
  std::string o;
  u32 folder = 0;
  // Folders keep their base path; only files are replaced.
  if (overlay_of(path, o) == 1 && cached_stat(o, &folder) && !folder) {
    path = o;
    return true;
  }
  return false;
}

void copy_file(const std::string& from, const std::string& to) {
  // The source is opened first, so a missing source does not truncate the target.
  const int in = tov_file_open(from.c_str(), TOV_OPEN_READ);
  if (in < 0) return;
  const int out = tov_file_open(to.c_str(), TOV_OPEN_WRITE | TOV_OPEN_CREATE | TOV_OPEN_TRUNCATE);
  if (out >= 0) {
    std::vector<char> buf(kCopyPiece);
    for (;;) {
      const i64 n = tov_file_read(in, buf.data(), buf.size());
      if (n <= 0 || tov_file_write(out, buf.data(), static_cast<u64>(n)) != n) break;
    }
    tov_file_close(out);
  }
  tov_file_close(in);
}

char* canonical_copy(const char* path) { return path ? tov_fs_canonical_path(path) : nullptr; }

}  // namespace

int hle_host_path_base(const char* guest, char* out, size_t size) {
  std::string p;
  const int r = host_path_plain(guest, p);
  return put(guest ? p : std::string(), out, size) ? r : 0;
}

int hle_host_path(const char* guest, char* out, size_t size) {
  std::string p;
  int r = host_path_plain(guest, p);
  if (guest && g_overlay && prefer_overlay(p)) r = 1;
  return put(guest ? p : std::string(), out, size) ? r : 0;
}

// Gives the path to write to, in the overlay when the path lies under the base. For such a target
// the result is 1 only if copy was asked for and the base path existed.
int hle_host_path_for_write(const char* guest, char* out, size_t size, int copy) {
  std::string p;
  int r = host_path_plain(guest, p);
  if (!guest || !g_overlay) return put(guest ? p : std::string(), out, size) ? r : 0;
  // If the overlay already has the file, p now lies in the overlay, overlay_of answers -1 and the
  // function returns without copying the file over itself.
  if (prefer_overlay(p)) r = 1;
  std::string o;
  if (overlay_of(p, o) == -1) return put(p, out, size) ? r : 0;
  const size_t root = std::strlen(g_overlay);
  // Creates the parent folders from the top down, starting past the overlay root: for
  // "/o/save/a.dat" that is "/o/save".
  for (size_t s = o.find('/', root + 1); s != std::string::npos; s = o.find('/', s + 1))
    tov_directory_create(o.substr(0, s).c_str());
  const bool copied = copy && r == 1;
  if (copied) copy_file(p, o);
  // Comes after the folders and the copy, so listings cached before them are not used again.
  hle_path_changed();
  return put(o, out, size) && copied ? 1 : 0;
}

void hle_guest_path(const char* host, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!host) return;
  std::string a = host;
  if (!is_absolute(a)) a = current_directory() + "/" + a;
  std::string q = a;
  if (char* c = tov_fs_canonical_path(a.c_str())) {
    q = c;
    std::free(c);
  }
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    if (!g_drive[i]) continue;
    const std::string root = g_drive[i];
    // The longest matching root wins: with C at "/g" and D at "/g/cd", "/g/cd/a.txt" becomes
    // "D:\a.txt". Drives left on their default root take no part.
    if (lies_under(q, root, false) && (best < 0 || root.size() >= best_len)) {
      best = i;
      best_len = root.size();
    }
  }
  std::string g;
  if (best >= 0) {
    const std::string rest = q.substr(best_len);
    // The backslash is added when the root took the separator with it, as root "/" does, or when
    // nothing follows the root.
    g = std::string(1, static_cast<char>('A' + best)) + ":" + (!rest.empty() && rest[0] == '/' ? "" : "\\") +
        rest;
  } else if (q.size() >= 3 && is_letter(q[0]) && q[1] == ':' && is_sep(q[2])) {
    g = q;
  } else {
    // Paths outside the set drives appear on Z: "/tmp/x" becomes "Z:\tmp\x".
    g = !q.empty() && q[0] == '/' ? "Z:" + q : "Z:\\" + q;
  }
  size_t n = 0;
  // Unlike put, this cuts a long path to size - 1 characters.
  for (; n + 1 < size && n < g.size(); ++n) out[n] = g[n] == '/' ? '\\' : g[n];
  out[n] = '\0';
}

namespace {
// No drives, no overlay and no cached listing: tests reuse folder names with new content.
void path_reset() {
  for (char*& d : g_drive) {
    std::free(d);
    d = nullptr;
  }
  hle_set_overlay(nullptr, nullptr);
  tov_mutex_guard guard(&g_dc_lock);
  for (int i = 0; i < kCacheEntries; ++i) g_dc[i] = tov_dir_cache_entry{};
  g_dc_next = 0;
}
}  // namespace
TOV_ON_RESET(path_reset);

// To be called after files or folders are created, removed or renamed. It touches no entry and
// takes no lock; each stale listing is dropped when its folder is next looked up.
void hle_path_changed() { std::atomic_ref(g_path_gen).fetch_add(1, std::memory_order_acq_rel); }

// A null root returns the drive to its default. Listings are keyed by host folder, so a new root
// needs no cache flush.
void hle_set_drive(char letter, const char* root) {
  if (!is_letter(letter)) return;
  const int i = letter_index(letter);
  std::free(g_drive[i]);
  g_drive[i] = canonical_copy(root);
}

void hle_set_overlay(const char* base, const char* overlay) {
  std::free(g_overlay_base);
  std::free(g_overlay);
  // overlay_of compares plain text, so both folders are stored in canonical form.
  g_overlay_base = canonical_copy(base);
  g_overlay = canonical_copy(overlay);
  if (!g_overlay_base || !g_overlay) {
    std::free(g_overlay_base);
    std::free(g_overlay);
    g_overlay_base = g_overlay = nullptr;
  }
}

// out is written for 0 and 1; on -1 it keeps its old content.
int hle_overlay_of(const char* host, char* out, size_t size) {
  if (!host) return -1;
  std::string o;
  const int r = overlay_of(host, o);
  if (r >= 0) put(o, out, size);
  return r;
}
