// The module table and the resources of mapped images.
#include "runtime/module.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"

namespace {

// Keeps a fixed table of the modules the guest knows and answers its module, resource and
// current-directory calls. Module names are reduced to a lower-case base name before the table is
// searched; a listed system library gets a made-up handle on first use, while another file is
// mapped by the PE loader and recorded under its mapped base. Resource calls go from handle to
// table entry, then to a bounds-checked view of the image, then down its directory tree to an
// address in guest memory. The table, the main-module index and the last dialog id are shared
// state that a reset clears.
constexpr u32 kTypeDialog = 5;
constexpr u32 kTypeString = 6;
// Every mapped image owns at least one 64 KB guest range, so its headers can be read there.
constexpr u32 kHeaderWindow = 0x10000;

// The position in this list fixes the pseudo handle, 0x10000 apart from kSystemModuleBase:
// "user32" at index 1 becomes 0x7E010000. Reordering the list therefore changes handles. Stems
// must be lower case and without extension, since they are compared with the output of base_name.
const char* const g_system[] = {"kernel32", "user32",  "gdi32",    "advapi32", "shell32", "ole32",
                                "oleaut32", "winmm",   "wsock32",  "ws2_32",   "ddraw",   "dsound",
                                "dinput",   "version", "comctl32", "comdlg32", "ntdll",   "msvcrt",
                                "imm32",    "mpr",     "rpcrt4",   "uuid",     "dplayx",  "d3dim"};
constexpr int kSystemCount = sizeof g_system / sizeof g_system[0];

// Entries are appended and never removed one by one, so an index or pointer into the table stays
// good until hle_module_clear. Only the first g_nmod entries count.
tov_module_entry g_mod[kModuleMax];
int g_nmod = 0;
// Index of the main module, or -1 while there is none; handle 0 stands for this entry.
int g_main = -1;
u32 g_dialog_entry = 0;
u32 g_dialog_id = 0;

// Yields the form in which names are compared: "C:\Games\FOO" becomes "foo.dll" and "Data.BIN"
// becomes "data.bin". The cut at 63 characters leaves room for the terminator in the 64-byte base
// field, so a stored name and a searched one are cut alike.
std::string base_name(const char* name) {
  const char* p = name;
  for (const char* q = name; *q; ++q)
    if (*q == '/' || *q == '\\' || *q == ':') p = q + 1;
  std::string b;
  for (; *p && b.size() < 63; ++p) b += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p + 32) : *p;
  if (b.find('.') == std::string::npos && b.size() + 4 <= 63) b += ".dll";
  return b;
}

// Truncates rather than fails and terminates the text in either case; cap must be at least 1.
void copy_cut(char* dst, size_t cap, const std::string& s) {
  const size_t n = s.size() < cap - 1 ? s.size() : cap - 1;
  std::memcpy(dst, s.data(), n);
  dst[n] = '\0';
}

// Clears the slot before filling it, because hle_module_clear only resets the count and leaves old
// contents behind. The span thus starts at 0, which makes image_of work it out later.
int add_entry(const char* path, const std::string& base, u32 handle, u32 rva, u32 size, u32 system,
              u32 image) {
  if (g_nmod >= kModuleMax) return -1;
  tov_module_entry& e = g_mod[g_nmod];
  e = tov_module_entry{};
  copy_cut(e.path, sizeof e.path, path);
  copy_cut(e.base, sizeof e.base, base);
  e.handle = handle;
  e.rsrc_rva = rva;
  e.rsrc_size = size;
  e.system = system;
  e.refs = 1;
  e.image = image;
  return g_nmod++;
}

tov_module_entry* by_handle(u32 handle) {
  if (handle == 0) return g_main >= 0 ? &g_mod[g_main] : nullptr;
  for (int i = 0; i < g_nmod; ++i)
    if (g_mod[i].handle == handle) return &g_mod[i];
  return nullptr;
}

// The comparison is exact, so callers pass the result of base_name. If two entries share a base
// name, the one added first wins.
tov_module_entry* by_base(const std::string& base) {
  for (int i = 0; i < g_nmod; ++i)
    if (base == g_mod[i].base) return &g_mod[i];
  return nullptr;
}

// A system library by name: its pseudo handle, added to the table on first use; 0 otherwise.
u32 system_library(const char* name) {
  const std::string base = base_name(name);
  std::string stem = base;
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    // Only ".dll" or no extension can name a system library: "user32" and "USER32.DLL" both reach
    // the stem "user32", while "user32.drv" is refused.
    if (base.compare(dot, std::string::npos, ".dll") != 0) return 0;
    stem = base.substr(0, dot);
  }
  int p = 0;
  while (p < kSystemCount && stem != g_system[p]) ++p;
  if (p == kSystemCount) return 0;
  // A repeated request finds the entry made by the first one, so the library does not take a
  // second slot.
  if (const tov_module_entry* e = by_base(base)) return e->handle;
  const u32 handle = kSystemModuleBase + 0x10000u * static_cast<u32>(p);
  return add_entry(name, base, handle, 0, 0, 1, 0) >= 0 ? handle : 0;
}

// The readable bytes of a module's image: [handle, handle + span).
struct image_view {
  u64 lo = 0, hi = 0;
  // Inside the image and in committed guest memory: a header the image's own sections
  // overwrote may claim any span.
  bool has(u64 a, u64 n) const {
    // The limits are tested in 64 bits before the casts, so a sum past 4 GB is refused instead of
    // wrapping round to a low guest address.
    return a >= lo && a + n <= hi && a + n >= a && n <= 0xFFFFFFFFu &&
           guest_span_ok(static_cast<u32>(a), static_cast<u32>(n));
  }
};

// Reads the image headers once: the span and, when not known yet, the resource directory.
bool image_of(tov_module_entry* m, image_view* v) {
  // System libraries have only a pseudo handle, with no image bytes behind it to read.
  if (!m->image || m->system) return false;
  // The booted image's span is the mapping's own, never the header's as guest memory holds it.
  if (m->span == 0 && g_img.span != 0 && m->handle == g_img.base) m->span = g_img.span;
  if (m->span == 0) {
    const u32 b = m->handle;
    if (!guest_span_ok(b, kHeaderWindow)) return false;
    if (rd8(b) != 'M' || rd8(b + 1) != 'Z') return false;
    const u32 pe = rd32(b + 0x3C);
    // The 248 bytes are the signature, file header and PE32 optional header, which must all fit in
    // the window just checked. Without this limit, a large offset at 0x3C would send the reads
    // below past it.
    if (pe > kHeaderWindow - 248 || rd32(b + pe) != 0x00004550u || rd16(b + pe + 24) != 0x10B) return false;
    const u32 size_of_image = rd32(b + pe + 24 + 56);
    if (size_of_image == 0 || static_cast<u64>(b) + size_of_image > 0x100000000ull) return false;
    m->span = size_of_image;
    if (m->rsrc_rva == 0) {
      // Resources are entry 2 of the data directories, which start 96 bytes into the optional
      // header; each entry is an RVA followed by a size.
      m->rsrc_rva = rd32(b + pe + 24 + 96 + 2 * 8);
      m->rsrc_size = rd32(b + pe + 24 + 96 + 2 * 8 + 4);
    }
  }
  v->lo = m->handle;
  v->hi = static_cast<u64>(m->handle) + m->span;
  // The view is already filled here, but an image without a resource directory still counts as a
  // failure, since the callers want resources only.
  return m->rsrc_rva != 0;
}

u32 parse_decimal(const char* s) {
  u32 n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) n = n * 10 + static_cast<u32>(*s - '0');
  return n;
}

// Looks a key up in one resource directory; the entry's offset word, or 0 with found = false.
bool dir_lookup(const image_view& v, u32 root, u32 dir, u32 key, bool key_is_id, u32* offset) {
  // A directory is a 16-byte header with two counts at offsets 12 and 14, followed by 8-byte
  // entries, named ones first. Both the header and the full entry array are checked before the
  // loop reads them.
  if (!v.has(dir, 16)) return false;
  const u32 named = rd16(dir + 12), ids = rd16(dir + 14);
  const u32 first = dir + 16;
  if (!v.has(first, 8ull * (named + ids))) return false;
  u32 id = key;
  // A key below 0x10000 is an id; a larger one is the guest address of a text. The text "#101"
  // also ends up as id 101, so it finds the same entry as the number.
  bool want_id = key_is_id || key < 0x10000;
  const char* text = nullptr;
  if (!want_id) {
    text = guest_str(key);
    if (text[0] == '#') {
      id = parse_decimal(text + 1);
      want_id = true;
    }
  }
  for (u32 i = 0; i < named + ids; ++i) {
    const u32 e = first + 8 * i;
    const u32 word = rd32(e);
    if (want_id) {
      // The high bit marks an entry keyed by name, so it can never match an id.
      if (word & 0x80000000u || word != id) continue;
    } else {
      if (!(word & 0x80000000u)) continue;
      // Name offsets count from the root of the resource tree, not from the directory being
      // searched. They lead to a 16-bit length and that many UTF-16 units, without a terminator.
      const u32 name = root + (word & 0x7FFFFFFFu);
      if (!v.has(name, 2)) continue;
      const u32 len = rd16(name);
      if (len != std::strlen(text) || !v.has(name + 2, 2ull * len)) continue;
      u32 k = 0;
      for (; k < len; ++k) {
        u32 unit = rd16(name + 2 + 2 * k);
        // Setting bit 0x20 on both sides makes ASCII letters compare without regard to case: 'A'
        // (0x41) and 'a' (0x61) both become 0x61.
        if (unit < 128) unit |= 0x20;
        if (unit != (static_cast<u8>(text[k]) | 0x20u)) break;
      }
      if (k != len) continue;
    }
    *offset = rd32(e + 4);
    return true;
  }
  return false;
}

// The guest address of the data entry of (type, name), first language; 0 when not found.
u32 find_resource(u32 module, u32 name, u32 type, bool name_is_id) {
  tov_module_entry* m = by_handle(module);
  image_view v;
  if (!m || !image_of(m, &v)) return 0;
  const u32 root = m->handle + m->rsrc_rva;
  u32 off;
  // The tree has three levels: type, name, language. A set high bit in the offset means another
  // directory follows, so the first two levels require it and the last one must have it clear.
  if (!dir_lookup(v, root, root, type, false, &off) || !(off & 0x80000000u)) return 0;
  if (!dir_lookup(v, root, root + (off & 0x7FFFFFFFu), name, name_is_id, &off) || !(off & 0x80000000u))
    return 0;
  const u32 lang = root + (off & 0x7FFFFFFFu);
  // The language is not searched for: the first entry is taken, which needs at least one entry in
  // the directory. Its offset word lies at lang + 20, after the 16-byte header and the 4-byte id.
  if (!v.has(lang, 16) || rd16(lang + 12) + rd16(lang + 14) == 0 || !v.has(lang + 16, 8)) return 0;
  off = rd32(lang + 20);
  if (off & 0x80000000u) return 0;
  const u32 entry = root + off;
  return v.has(entry, 16) ? entry : 0;
}

}  // namespace

// A null path is stored as an empty one. The main index moves only when the entry was really
// added, so a full table leaves the previous main module in place.
int hle_module_add(const char* path, u32 handle, u32 rsrc_rva, u32 rsrc_size, int main) {
  const char* p = path ? path : "";
  const int i = add_entry(p, base_name(p), handle, rsrc_rva, rsrc_size, 0, 1);
  if (i >= 0 && main) g_main = i;
  return i;
}

void hle_set_module_path(const char* host_path) {
  char guest[kHlePathMax];
  hle_guest_path(host_path, guest, sizeof guest);
  // With no main module yet, a placeholder at the default base is added. It has its image flag at
  // 0, so resource lookups on it fail without touching guest memory.
  if (g_main < 0) {
    const int i = add_entry(guest, base_name(guest), kDefaultImageBase, 0, 0, 0, 0);
    if (i >= 0) g_main = i;
    return;
  }
  // Only the names change here; the handle, span and resource directory of the mapped image stay
  // as they were.
  tov_module_entry& m = g_mod[g_main];
  copy_cut(m.path, sizeof m.path, guest);
  copy_cut(m.base, sizeof m.base, base_name(guest));
}

const tov_module_entry* hle_module_find(u32 handle) { return by_handle(handle); }

u32 hle_find_resource(u32 module, u32 name, u32 type) { return find_resource(module, name, type, false); }

u32 hle_resource_data(u32 module, u32 resource, u32* size) {
  tov_module_entry* m = by_handle(module);
  if (!m) {
    // When the handle is unknown, the owner is found by address: the module whose resource
    // directory range contains the entry. Modules whose directory RVA is still 0 cannot be found
    // this way.
    for (int i = 0; i < g_nmod && !m; ++i) {
      const tov_module_entry& e = g_mod[i];
      const u64 lo = static_cast<u64>(e.handle) + e.rsrc_rva;
      if (e.rsrc_rva != 0 && resource >= lo && resource < lo + e.rsrc_size) m = &g_mod[i];
    }
  }
  image_view v;
  if (!m || resource == 0 || !image_of(m, &v) || !v.has(resource, 16)) return 0;
  // The data entry holds an RVA from the image base, unlike the directory offsets, which count
  // from the resource root. The bytes it names are checked as well, and *size is left alone on
  // failure.
  const u32 rva = rd32(resource), n = rd32(resource + 4);
  if (!v.has(static_cast<u64>(m->handle) + rva, n)) return 0;
  if (size) *size = n;
  return m->handle + rva;
}

int hle_load_string(u32 module, u32 id, char* buffer, int size) {
  const bool can_store = buffer && size > 0;
  // Strings are stored in blocks of 16, numbered from 1. Id 101 lies in block 101 / 16 + 1 = 7,
  // behind 101 % 16 = 5 other strings.
  const u32 block = id / 16 + 1;
  u32 length = 0;
  const u32 entry = block < 0x10000 ? find_resource(module, block, kTypeString, true) : 0;
  const u32 data = entry ? hle_resource_data(module, entry, &length) : 0;
  u64 p = data;
  const u64 end = p + length;
  bool ok = data != 0;
  // Strings have no index, so the earlier ones are stepped over by their length: 2 bytes for the
  // count plus 2 per unit. An unused slot has length 0 and still takes its 2 bytes.
  for (u32 i = 0; ok && i < id % 16; ++i) {
    ok = p + 2 <= end;
    if (ok) p += 2 + 2ull * rd16(static_cast<u32>(p));
  }
  ok = ok && p + 2 <= end;
  const u32 units = ok ? rd16(static_cast<u32>(p)) : 0;
  if (ok && p + 2 + 2ull * units > end) ok = false;
  if (!can_store) return 0;
  int n = 0;
  if (ok) {
    // One byte is kept for the terminator: "Hello" with size 4 is stored as "Hel" and returns 3.
    // Units above 255 do not fit in a char and become '?'.
    for (; n < size - 1 && static_cast<u32>(n) < units; ++n) {
      const u16 unit = rd16(static_cast<u32>(p + 2 + 2ull * static_cast<u32>(n)));
      buffer[n] = unit > 255 ? '?' : static_cast<char>(unit);
    }
  }
  buffer[n] = '\0';
  return n;
}

u32 hle_dialog_resource_id(u32 /*ignored*/) { return g_dialog_id; }

void hle_module_clear() {
  g_nmod = 0;
  g_main = -1;
  g_dialog_entry = 0;
  g_dialog_id = 0;
}
TOV_ON_RESET(hle_module_clear);

u32 k_GetModuleHandleA(u32 name) {
  const char* n = guest_str(name);
  // A null name asks for the executable itself, which gets the default base until a main module is
  // recorded.
  if (!n) return g_main >= 0 ? g_mod[g_main].handle : kDefaultImageBase;
  if (const tov_module_entry* e = by_base(base_name(n))) return e->handle;
  // Merely asking for a listed system library adds it to the table, so this succeeds even if the
  // guest never loaded it.
  if (const u32 h = system_library(n)) return h;
  hle_set_last_error(kErrorModNotFound);
  return 0;
}

u32 k_GetModuleFileNameA(u32 module, u32 buffer, u32 size) {
  const tov_module_entry* m = by_handle(module);
  if (!m) {
    hle_set_last_error(kErrorModNotFound);
    return 0;
  }
  if (buffer == 0 || size == 0) return 0;
  const std::string text =
      m->system ? std::string("C:\\WINDOWS\\SYSTEM32\\") + m->base : std::string(m->path);
  // The text is cut to leave room for the terminator, and the return value does not count it: 20
  // characters with size 10 store 9 and return 9. A size of 0 has to be turned away earlier, since
  // size - 1 would wrap.
  const u32 n = text.size() < size - 1 ? static_cast<u32>(text.size()) : size - 1;
  guest_copy_in(buffer, text.data(), n);
  wr8(buffer + n, 0);
  return n;
}

u32 k_LoadLibraryA(u32 name) {
  const char* n = guest_str(name);
  if (!n) {
    hle_set_last_error(kErrorModNotFound);
    return 0;
  }
  // The table comes first, so loading a file again returns the existing mapping and adds a
  // reference instead of mapping a second copy.
  if (tov_module_entry* e = by_base(base_name(n))) {
    e->refs += 1;
    return e->handle;
  }
  if (const u32 h = system_library(n)) return h;
  char host[kHlePathMax];
  int found = hle_host_path(n, host, sizeof host);
  // A name not found as given is tried once more in the folder of the main module, whose guest
  // path uses backslashes.
  if (!found && g_main >= 0) {
    std::string dir = g_mod[g_main].path;
    const size_t slash = dir.rfind('\\');
    if (slash != std::string::npos) {
      dir = dir.substr(0, slash) + "\\" + n;
      found = hle_host_path(dir.c_str(), host, sizeof host);
    }
  }
  tov_pe_image img{};
  if (!found || recomp_pe_map_any(host, &img) != 0) {
    std::fprintf(stderr, "[module] LoadLibraryA(\"%s\"): not found\n", n);
    hle_set_last_error(kErrorModNotFound);
    return 0;
  }
  char guest[kHlePathMax];
  hle_guest_path(host, guest, sizeof guest);
  const int i = add_entry(guest, base_name(guest), img.base, img.rsrc_rva, img.rsrc_size, 0, 1);
  // The loader's own span is recorded, so image_of need not take it from headers in guest memory.
  if (i >= 0) g_mod[i].span = img.span;
  std::fprintf(stderr, "[module] LoadLibraryA(\"%s\") -> 0x%08X (its code is not run)\n", n, img.base);
  return img.base;
}

u32 k_FreeLibrary(u32 module) {
  tov_module_entry* m = by_handle(module);
  // The count never drops below 1 here and nothing is unmapped, so handles and resource addresses
  // the guest still holds remain valid.
  if (m && m->refs > 1) m->refs -= 1;
  return 1;
}

u32 k_GetProcAddress(u32 module, u32 name) {
  const tov_module_entry* m = by_handle(module);
  const bool ordinal = name < 0x10000;
  // Only system libraries can answer. An ordinal is looked up under a composed name such as
  // "ws2_32.dll#115", the spelling recomp_pe_bind also uses; a name is looked up without its
  // library.
  if (m && m->system) {
    u32 va;
    if (ordinal) {
      char composed[96];
      std::snprintf(composed, sizeof composed, "%s#%u", m->base, name);
      va = hle_resolve(composed);
    } else {
      va = hle_resolve(guest_str(name));
    }
    if (va) return va;
  }
  std::fprintf(stderr, "[module] GetProcAddress(%s, %s%s): not answered\n", m ? m->base : "?",
               ordinal ? "#" : "", ordinal ? "" : guest_str(name));
  hle_set_last_error(kErrorProcNotFound);
  return 0;
}

u32 k_FindResourceA(u32 module, u32 name, u32 type) {
  const u32 r = hle_find_resource(module, name, type);
  if (r == 0) {
    hle_set_last_error(kErrorResourceNameNotFound);
    return 0;
  }
  // Remembers the last dialog found by a numeric id for hle_dialog_resource_id. A name passed as
  // text, even "#101", is not recorded.
  if (type == kTypeDialog && name < 0x10000) {
    g_dialog_entry = r;
    g_dialog_id = name;
  }
  return r;
}

// The handle returned is the guest address of the bytes themselves, which is why k_LockResource
// can hand it back unchanged and k_FreeResource has nothing to release.
u32 k_LoadResource(u32 module, u32 resource) { return hle_resource_data(module, resource, nullptr); }

u32 k_LockResource(u32 data) { return data; }

u32 k_FreeResource(u32 /*data*/) { return 0; }

u32 k_SizeofResource(u32 module, u32 resource) {
  u32 size = 0;
  return hle_resource_data(module, resource, &size) ? size : 0;
}

i32 k_LoadStringA(u32 module, u32 id, u32 buffer, i32 size) {
  return hle_load_string(module, id, guest_str_mut(buffer), size);
}

u32 k_GetCurrentDirectoryA(u32 size, u32 buffer) {
  char host[kHlePathMax];
  char guest[kHlePathMax] = "";
  if (tov_fs_current_directory(host, sizeof host)) hle_guest_path(host, guest, sizeof guest);
  const u32 len = static_cast<u32>(std::strlen(guest));
  // The two results count differently: success returns the length without the terminator, a
  // missing or short buffer the size needed with it. For "C:\GAMES", size 8 returns 9 and size 9
  // returns 8.
  if (buffer == 0 || size < len + 1) return len + 1;
  guest_copy_in(buffer, guest, len + 1);
  return len;
}

u32 k_SetCurrentDirectoryA(u32 path) {
  char host[kHlePathMax];
  const char* p = guest_str(path);
  if (!p || !hle_host_path(p, host, sizeof host) || tov_fs_enter_directory(host) != 0) {
    hle_set_last_error(kErrorPathNotFound);
    return 0;
  }
  // Relative names are cached by their folder text, which now names another folder.
  hle_path_changed();
  return 1;
}
