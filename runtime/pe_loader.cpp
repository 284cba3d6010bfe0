// PE32 images in guest memory. The file is read whole into a host buffer and every field
// that leads somewhere is checked against that buffer or against the image's own span, so a
// malformed file never reaches outside either.
#include "runtime/pe_loader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/memory.h"

// Loads PE32 images into guest memory and connects their imports. A file is read into a host
// buffer and its headers are validated; then a guest range is reserved, headers and sections are
// copied in, and relocations are applied if the range differs from the preferred base. The outcome
// goes into the caller's tov_pe_image. Binding is a separate later step that takes this record,
// walks the import tables in guest memory and writes resolved addresses into the image's slots.
tov_pe_image g_img;

namespace {

constexpr u64 kPage = 4096;
// 4 bytes of signature, 20 of file header and 224 of optional header with all 16 data directories.
constexpr u64 kHeadersMin = 248;  // signature, file header and a PE32 optional header
constexpr u64 kSectionHeader = 40;
constexpr u64 kDescriptor = 20;
constexpr u32 kImportWalkMax = 65536;  // descriptors and lookup entries together
constexpr int kDirImport = 1, kDirResource = 2, kDirReloc = 5;

// Copies through memcpy because file offsets need not be aligned for the type being read.
u16 le16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return v;
}
u32 le32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

int fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Returns 1 so that a check can report and leave in one statement, as in return fail("not MZ").
int fail(const char* fmt, ...) {
  std::fputs("[pe] ", stderr);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  return 1;
}

// The whole file in a malloc'd buffer (at least 1 byte); 0 or -1.
int read_whole(const char* path, u8** data, u64* size) {
  const int fd = tov_file_open(path, TOV_OPEN_READ);
  if (fd < 0) return -1;
  // Seeking to the end gives the length; the position must go back to 0 before reading.
  const i64 end = tov_file_seek(fd, 0, 2);
  // A PE32 image cannot be larger than the guest address space.
  if (end < 0 || end > 0xFFFFFFFFll || tov_file_seek(fd, 0, 0) != 0) {
    tov_file_close(fd);
    return -1;
  }
  const u64 n = static_cast<u64>(end);
  u8* buf = static_cast<u8*>(std::malloc(n ? n : 1));
  if (!buf) {
    tov_file_close(fd);
    return -1;
  }
  u64 done = 0;
  // A read may deliver less than asked, so it is repeated until n bytes are in. An interrupted
  // read is retried; an end of file or another error leaves done short of n, which is treated as a
  // failure below.
  while (done < n) {
    const i64 got = tov_file_read(fd, buf + done, n - done);
    if (got < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
    if (got <= 0) break;
    done += static_cast<u64>(got);
  }
  // The descriptor is closed on both outcomes, and the buffer passes to the caller only on
  // success; the caller then frees it.
  if (tov_file_close(fd) != 0 || done != n) {
    std::free(buf);
    return -1;
  }
  *data = buf;
  *size = n;
  return 0;
}

// Header values decoded from the host buffer. Mapping uses these and does not read them back from
// guest memory, where section data may have been copied over the headers.
struct headers {
  u64 nt;
  u32 nsections, timestamp, opt_size;
  u32 entry_rva, image_base, size_of_headers;
  u64 span;
  u32 dir_rva[16], dir_size[16];
  u64 sections;  // file offset of the section table
};

// n is the number of bytes to copy, while extent is used only to measure the code range. With
// virtual size 0x1800 and file size 0x1200, n is 0x1200 and extent 0x1800; the last 0x600 bytes
// keep the zeros of the fresh range.
struct section {
  u32 va, n, raw;
  u32 extent;  // the virtual size, or the file size where that is 0
  bool code;
};

// IMAGE_SCN_CNT_CODE or IMAGE_SCN_MEM_EXECUTE.
constexpr u32 kSectionCode = 0x00000020, kSectionExecute = 0x20000000;

section section_at(const u8* data, const headers& h, u32 i) {
  const u8* s = data + h.sections + kSectionHeader * i;
  const u32 vsize = le32(s + 8), va = le32(s + 12), raw_size = le32(s + 16), raw = le32(s + 20);
  const u32 flags = le32(s + 36);
  return {va, vsize < raw_size ? vsize : raw_size, raw, vsize ? vsize : raw_size,
          (flags & (kSectionCode | kSectionExecute)) != 0};
}

// Validates everything that mapping will follow; 0 or 1 after its message.
int parse(const u8* data, u64 size, headers* h) {
  if (size < 64 || data[0] != 'M' || data[1] != 'Z') return fail("not MZ");
  const i32 lfanew = static_cast<i32>(le32(data + 0x3C));
  // The offset is read as signed, so a value with the high bit set is refused as negative. The
  // second test guarantees 248 readable bytes, which covers every fixed header field read below.
  if (lfanew < 0 || static_cast<u64>(lfanew) + kHeadersMin > size) return fail("bad e_lfanew");
  const u8* nt = data + lfanew;
  const u8* opt = nt + 24;
  if (std::memcmp(nt, "PE\0\0", 4) != 0 || le16(opt) != 0x10B) return fail("not a PE32");

  h->nt = static_cast<u64>(lfanew);
  h->nsections = le16(nt + 6);
  h->timestamp = le32(nt + 8);
  h->opt_size = le16(nt + 20);
  h->entry_rva = le32(opt + 16);
  h->image_base = le32(opt + 28);
  // Rounded up to whole pages in 64 bits: 0x12345 becomes 0x13000, and 0xFFFFF001 becomes
  // 0x100000000 rather than wrapping to 0, so that mapping can refuse it.
  h->span = (static_cast<u64>(le32(opt + 56)) + kPage - 1) / kPage * kPage;
  h->size_of_headers = le32(opt + 60);
  const u32 ndirs = le32(opt + 92);
  for (u32 i = 0; i < 16; ++i) {
    // A directory counts only if it lies within both the declared number and the optional header's
    // size. With a size of 208, index 13 ends at exactly 208 and is read, while 14 and 15 become
    // 0.
    const bool present = i < ndirs && 96 + 8 * (i + 1) <= h->opt_size;
    h->dir_rva[i] = present ? le32(opt + 96 + 8 * i) : 0;
    h->dir_size[i] = present ? le32(opt + 100 + 8 * i) : 0;
  }

  // The section table follows the optional header at its declared size, which may differ from the
  // usual 224.
  h->sections = h->nt + 24 + h->opt_size;
  if (h->sections + kSectionHeader * h->nsections > size) return fail("bad section table");
  if (h->size_of_headers > size || h->size_of_headers > h->span) return fail("bad SizeOfHeaders");
  for (u32 i = 0; i < h->nsections; ++i) {
    const section s = section_at(data, *h, i);
    // A section whose data runs past the end of the file is skipped, not refused. Its place in the
    // image is therefore not checked, and mapping must leave it uncopied by the same test.
    if (s.n == 0 || static_cast<u64>(s.raw) + s.n > size) continue;  // no file data
    if (static_cast<u64>(s.va) + s.n > h->span) return fail("section %u lies outside the image", i + 1);
  }
  return 0;
}

// Guest text at rva of an image, or null unless it ends inside the image.
const char* image_str(const tov_pe_image* img, u64 rva) {
  // The terminator must be found before the end of the image, so callers can use the result as an
  // ordinary C string. The pointer leads into guest memory and is not a copy.
  if (rva >= img->span) return nullptr;
  const char* s = guest_str(img->base + static_cast<u32>(rva));
  return std::memchr(s, 0, img->span - rva) ? s : nullptr;
}

}  // namespace

// Returns 0 on success or 1 after a message; *out is written only on success. With anywhere set,
// the first free range is taken and the image relocated to it, otherwise it must land on its own
// ImageBase.
int recomp_pe_map_buffer(const char* label, const u8* data, u64 size, int anywhere, tov_pe_image* out) {
  headers h{};
  if (parse(data, size, &h) != 0) return 1;

  const auto in_use = [&] { return fail("map @ 0x%08X failed (the range is in use)", h.image_base); };
  if (h.span == 0 || h.span > 0xFFFFFFFFull) return in_use();
  const u32 span = static_cast<u32>(h.span);
  u32 base;
  if (anywhere) {
    base = hle_vm_reserve(0, span);
    if (base == 0) return in_use();
  } else {
    // An ImageBase of 0 would ask for a range anywhere.
    base = h.image_base ? hle_vm_reserve(h.image_base, span) : 0;
    // The reservation rounds an address down to 64 KB, so an ImageBase of 0x401000 would yield
    // 0x400000. Such a range is given back, because the image would not lie where its addresses
    // expect it.
    if (base == 0 || base != h.image_base) {
      if (base != 0) hle_vm_release(base);
      return in_use();
    }
  }

  guest_copy_in(base, data, h.size_of_headers);
  // Collects one range that spans the code sections, gaps included: sections at 0x1000 to 0x6000
  // and 0x8000 to 0x9000 give 0x1000 to 0x9000. A code_end of 0 means that none has been seen.
  u64 code_begin = 0, code_end = 0;
  for (u32 i = 0; i < h.nsections; ++i) {
    const section s = section_at(data, h, i);
    // Must stay the same test as in parse, which checked the target range only for sections that
    // pass it.
    if (s.n != 0 && static_cast<u64>(s.raw) + s.n <= size) guest_copy_in(base + s.va, data + s.raw, s.n);
    if (!s.code || s.extent == 0 || s.va >= span) continue;
    const u64 end = std::min<u64>(static_cast<u64>(s.va) + s.extent, span);
    if (code_end == 0 || s.va < code_begin) code_begin = s.va;
    if (end > code_end) code_end = end;
  }
  // Has to follow the section copies, since both the relocation table and the words it patches are
  // read from guest memory. The difference is taken modulo 2^32, so it is also right when the new
  // base is below the preferred one.
  if (base != h.image_base) {
    recomp_pe_relocate(base, span, h.dir_rva[kDirReloc], h.dir_size[kDirReloc], base - h.image_base);
  }

  *out = tov_pe_image{base,
                      h.image_base,
                      span,
                      base + h.entry_rva,
                      h.dir_rva[kDirImport],
                      h.dir_rva[kDirResource],
                      h.dir_size[kDirResource],
                      h.timestamp,
                      code_end ? base + static_cast<u32>(code_begin) : 0,
                      code_end ? base + static_cast<u32>(code_end) : 0};
  std::fprintf(stderr, "[pe] %s mapped at 0x%08X, span 0x%X\n", label, base, span);
  return 0;
}

namespace {

int map_file(const char* path, int anywhere, tov_pe_image* out) {
  u8* data = nullptr;
  u64 size = 0;
  if (read_whole(path, &data, &size) != 0) return fail("cannot read %s", path);
  // The image has been copied to guest memory when this returns, so the host buffer can go
  // whatever the result.
  const int r = recomp_pe_map_buffer(path, data, size, anywhere, out);
  std::free(data);
  return r;
}

}  // namespace

int recomp_pe_map(const char* path, tov_pe_image* out) { return map_file(path, 0, out); }

int recomp_pe_map_any(const char* path, tov_pe_image* out) { return map_file(path, 1, out); }

// Adds delta to each 32-bit address listed in the table. An entry outside the image stops the work
// with a message; words patched before it stay patched.
void recomp_pe_relocate(u32 base, u32 span, u32 reloc_rva, u32 reloc_size, u32 delta) {
  if (reloc_size == 0 || delta == 0 || reloc_rva == 0) return;
  const u64 end = static_cast<u64>(reloc_rva) + reloc_size;
  if (end > span) {
    fail("relocations at RVA 0x%08X lie outside the image", reloc_rva);
    return;
  }
  for (u64 block = reloc_rva; block + 8 <= end;) {
    const u32 page = rd32(base + static_cast<u32>(block));
    const u32 bsize = rd32(base + static_cast<u32>(block) + 4);
    // The size includes the 8-byte block header. A smaller value would not move past the header,
    // and 0 would repeat the same block forever.
    if (bsize < 8) break;
    const u64 block_end = block + bsize < end ? block + bsize : end;
    for (u64 e = block + 8; e + 2 <= block_end; e += 2) {
      const u16 entry = rd16(base + static_cast<u32>(e));
      // The top 4 bits are the type and the low 12 the offset in the page: 0x3123 with page 0x2000
      // patches the word at 0x2123. Type 3 is the full 32-bit fix-up; others, such as the type 0
      // padding, are passed over.
      if ((entry >> 12) != 3) continue;
      const u64 target = static_cast<u64>(page) + (entry & 0xFFF);
      if (target + 4 > span) {
        fail("relocation at RVA 0x%08llX lies outside the image", static_cast<unsigned long long>(target));
        return;
      }
      const u32 a = base + static_cast<u32>(target);
      wr32(a, rd32(a) + delta);
    }
    block += bsize;
  }
}

// Returns how many imports stayed unresolved, so 0 means complete. A table that is damaged or too
// long adds one to the count for the part that was not walked.
int recomp_pe_bind(const tov_pe_image* img, tov_pe_resolver resolver) {
  if (img->import_rva == 0) return 0;
  int bound = 0, unresolved = 0;
  // Slots may overlap the tables being walked, so a hostile image could feed the walk with
  // the values it writes; real images have a few hundred imports.
  u32 steps = 0;
  for (u64 d = img->import_rva;; d += kDescriptor) {
    if (++steps > kImportWalkMax) {
      fail("import table has more than %u entries; the rest is not bound", kImportWalkMax);
      ++unresolved;
      break;
    }
    if (d + kDescriptor > img->span) {
      fail("import descriptor at RVA 0x%08llX lies outside the image", static_cast<unsigned long long>(d));
      ++unresolved;
      break;
    }
    const u32 desc = img->base + static_cast<u32>(d);
    const u32 name_rva = rd32(desc + 12);
    // A descriptor without a library name ends the table.
    if (name_rva == 0) break;
    const char* dll = image_str(img, name_rva);
    if (!dll) {
      fail("import library name at RVA 0x%08X lies outside the image", name_rva);
      ++unresolved;
      break;
    }
    const u32 first_thunk = rd32(desc + 16);
    // Names are read from the lookup table, or from the slots themselves when there is none. The
    // latter works because each slot is read before its address is written over it.
    const u32 lookup = rd32(desc) ? rd32(desc) : first_thunk;
    for (u64 i = 0;; i += 4) {
      // Only leaves the inner loop: the outer one then counts another step, exceeds the limit too
      // and reports it once.
      if (++steps > kImportWalkMax) break;
      if (lookup + i + 4 > img->span || first_thunk + i + 4 > img->span) {
        fail("import thunk of %s lies outside the image", dll);
        ++unresolved;
        break;
      }
      const u32 entry = rd32(img->base + static_cast<u32>(lookup + i));
      if (entry == 0) break;
      u32 va = 0;
      if (entry & 0x80000000u) {
        char composed[96];
        size_t n = 0;
        // The library name is lowered to match the spelling used in lookups. Stopping at 80
        // characters leaves 16 bytes, enough for '#', five digits and the terminator.
        for (; dll[n] && n < 80; ++n) {
          const char c = dll[n];
          composed[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        std::snprintf(composed + n, sizeof composed - n, "#%u", entry & 0xFFFFu);
        // Both resolvers answer an existing record by its name; only a new stub record keeps
        // the name for the life of the process, so only then is it copied.
        va = hle_resolve(composed);
        // Only an ordinal that hle_resolve does not know reaches the resolver. The copied name is
        // freed again when the resolver returns 0, and otherwise left allocated.
        if (va == 0) {
          char* name = strdup(composed);
          if (!name) hle_fatal("cannot allocate import name");
          va = resolver(name);
          if (va == 0) {
            fail("unresolved import %s", name);
            std::free(name);
          }
        }
      } else {
        // Skips the 2-byte hint in front of the name. The resolver gets a pointer into guest
        // memory here, unlike the copied text of the ordinal case.
        const char* name = image_str(img, static_cast<u64>(entry) + 2);
        if (!name) {
          fail("import name of %s at RVA 0x%08X lies outside the image", dll, entry);
        } else {
          va = resolver(name);
          if (va == 0) fail("unresolved import %s!%s", dll, name);
        }
      }
      // An unresolved import has 0 written to its slot, replacing the table value that stood
      // there.
      wr32(img->base + static_cast<u32>(first_thunk + i), va);
      if (va)
        ++bound;
      else
        ++unresolved;
    }
  }
  std::fprintf(stderr, "[pe] bound %d imports, %d unresolved\n", bound, unresolved);
  return unresolved;
}
