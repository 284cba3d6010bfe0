/*
 * Gives the guest IStorage and IStream objects over compound files held in host memory. Opening or
 * creating a file yields a node tree, and a guest object carries only an index into g_links, where
 * its link names the file, the node and the seek position. Methods change the tree and mark the
 * file dirty; the disk is written on Commit, on the last release of a file's objects, and once
 * when a new file is created. Reference counts on nodes and files follow the open objects, so a
 * removed element stays usable until its last object goes. The method tables must be built before
 * an object is opened.
 */
#include "hle/ole32/storage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hle/ole32/cfb.h"
#include "hle/ole32/com.h"
#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/hle_path.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"

namespace {

// One opened file, shared by the objects open on it or on anything in its tree. begin_file
// allocates it zeroed, and the Release that brings refs to 0 writes and frees it.
struct tov_storage_file {
  tov_storage_node* root;
  // Host path, already translated from the guest name; flush passes it on as it is.
  char path[kHlePathMax];
  u32 writable;
  // Set by each change to the tree and cleared only by a successful write, so a failed commit can
  // be tried again.
  u32 dirty;
  u32 refs;  // objects open on the file
};

// An interface object's view: its file, its node and (streams) the seek position. Links live
// in host memory; an object's data is its link's number.
struct tov_storage_link {
  tov_storage_file* file;
  tov_storage_node* node;
  // May lie beyond the end of the stream. Reading there gives nothing, and writing there fills the
  // gap with zeros.
  u64 position;
};

constexpr u32 kStatFlagNoName = 1;
// Without this bit in the mode, StgCreateDocfile refuses a path that already exists.
constexpr u32 kStgmCreate = 0x1000;
constexpr u64 kStreamMax = 0x7FFFFFFF;  // the largest stream a file can carry here

const GUID kIID_IUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIID_IStorage = {0xB, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIID_IStream = {0xC, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIID_IPersistStream = {0x109, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Free places are reused, so an index means nothing once its object has been released.
std::vector<tov_storage_link*> g_links;  // index = object data; null = free
// Guest addresses of the two method tables, 0 while not built. sm_CopyTo also uses the stream
// table to recognise streams of this module.
u32 g_storage_vtable = 0, g_stream_vtable = 0;

// clang-format off
const tov_hle_export kStorageRows[] = {
    HLE_EXPORT("IStorage::QueryInterface", 12, st_QueryInterface),
    HLE_EXPORT("IStorage::AddRef", 4, hle_com_AddRef),
    HLE_EXPORT("IStorage::Release", 4, stg_Release),
    HLE_EXPORT("IStorage::CreateStream", 24, st_CreateStream),
    HLE_EXPORT("IStorage::OpenStream", 24, st_OpenStream),
    HLE_EXPORT("IStorage::CreateStorage", 24, st_CreateStorage),
    HLE_EXPORT("IStorage::OpenStorage", 28, st_OpenStorage),
    HLE_EXPORT("IStorage::CopyTo", 20, stg_notimpl_5),
    HLE_EXPORT("IStorage::MoveElementTo", 20, st_change_notimpl_5),
    HLE_EXPORT("IStorage::Commit", 8, st_Commit),
    HLE_EXPORT("IStorage::Revert", 4, stg_ok_1),
    HLE_EXPORT("IStorage::EnumElements", 20, stg_notimpl_5),
    HLE_EXPORT("IStorage::DestroyElement", 8, st_DestroyElement),
    HLE_EXPORT("IStorage::RenameElement", 12, st_change_notimpl_3),
    HLE_EXPORT("IStorage::SetElementTimes", 20, st_change_notimpl_5),
    HLE_EXPORT("IStorage::SetClass", 8, st_SetClass),
    HLE_EXPORT("IStorage::SetStateBits", 12, st_SetStateBits),
    HLE_EXPORT("IStorage::Stat", 12, sm_Stat),
    HLE_TABLE_END,
};
// Row order is slot order, which callers rely on: s_OleSaveToStream calls slot 4 for Write and
// s_OleLoadFromStream slot 3 for Read. The number is the size of the arguments in bytes, self
// included, so the five parameters of Seek make 20.
const tov_hle_export kStreamRows[] = {
    HLE_EXPORT("IStream::QueryInterface", 12, sm_QueryInterface),
    HLE_EXPORT("IStream::AddRef", 4, hle_com_AddRef),
    HLE_EXPORT("IStream::Release", 4, stg_Release),
    HLE_EXPORT("IStream::Read", 16, sm_Read),
    HLE_EXPORT("IStream::Write", 16, sm_Write),
    HLE_EXPORT("IStream::Seek", 20, sm_Seek),
    HLE_EXPORT("IStream::SetSize", 12, sm_SetSize),
    HLE_EXPORT("IStream::CopyTo", 24, sm_CopyTo),
    HLE_EXPORT("IStream::Commit", 8, st_Commit),
    HLE_EXPORT("IStream::Revert", 4, stg_ok_1),
    HLE_EXPORT("IStream::LockRegion", 24, sm_LockRegion),
    HLE_EXPORT("IStream::UnlockRegion", 24, sm_LockRegion),
    HLE_EXPORT("IStream::Stat", 12, sm_Stat),
    HLE_EXPORT("IStream::Clone", 8, sm_Clone),
    HLE_TABLE_END,
};
// clang-format on

bool build_tables() {
  // Each table is tested on its own, so if only one could be built, the next call tries just the
  // other.
  if (g_storage_vtable == 0) g_storage_vtable = hle_com_vtable(kStorageRows);
  if (g_stream_vtable == 0) g_stream_vtable = hle_com_vtable(kStreamRows);
  return g_storage_vtable != 0 && g_stream_vtable != 0;
}

// Trusts the object's data field to be an index from open_object. On an object of another module
// the number would be unrelated, so a caller handed a foreign pointer must check its method table
// first.
tov_storage_link* link_of(u32 self) {
  const u32 i = hle_com(self)->data;
  return i < g_links.size() ? g_links[i] : nullptr;
}

// A new object with a new link on (file, node); both reference counts grow. 0 when out of
// memory.
u32 open_object(tov_storage_file* file, tov_storage_node* node, u64 position = 0) {
  // The root and ordinary storages share one table; only streams get the other.
  const u32 vtable = node->kind == kStorageKindStream ? g_stream_vtable : g_storage_vtable;
  auto* link = static_cast<tov_storage_link*>(std::malloc(sizeof(tov_storage_link)));
  const u32 object = link ? hle_com_new(vtable, sizeof(tov_com_object)) : 0;
  if (object == 0) {
    std::free(link);
    return 0;
  }
  *link = tov_storage_link{file, node, position};
  // Takes the lowest free place: with 0 and 2 in use the new link becomes 1, and with none free
  // the vector grows by one.
  u32 i = 0;
  while (i < g_links.size() && g_links[i]) ++i;
  if (i == g_links.size()) g_links.push_back(nullptr);
  g_links[i] = link;
  hle_com(object)->data = i;
  // The counts rise after the last step that can fail, so a failed open leaves file and node as
  // they were.
  ++node->refs;
  ++file->refs;
  return object;
}

// Discards unsaved changes; a caller that wants them kept must flush first.
void free_file(tov_storage_file* f) {
  tov_storage_tree_release(f->root);
  std::free(f);
}

// Writes a dirty writable file; false when the write failed (it stays dirty).
bool flush(tov_storage_file* f) {
  // A read-only or unchanged file counts as written, so Commit on it succeeds without touching the
  // disk.
  if (!f->writable || !f->dirty) return true;
  if (!tov_cfb_write(f->path, f->root)) {
    std::fprintf(stderr, "[storage] cannot write %s\n", f->path);
    return false;
  }
  f->dirty = 0;
  return true;
}

// True when a replacement of the file can be written beside it, found by making and removing
// the temporary the replacement would use; the file itself is not touched.
bool replaceable(const char* path) {
  char* temporary = nullptr;
  std::FILE* stream = tov_fs_replace_begin(path, &temporary);
  if (stream == nullptr) return false;
  // Closed before the temporary is removed. The name is heap memory that belongs to this function,
  // hence the free.
  std::fclose(stream);
  tov_file_remove(temporary);
  std::free(temporary);
  return true;
}

// The answer of a method that would change a file opened read-only; S_OK otherwise.
u32 change_allowed(const tov_storage_link* l) { return l->file->writable ? kS_OK : kSTG_E_ACCESSDENIED; }

// A guest UTF-16 name; false when it does not lie in guest memory.
bool read_name(u32 name, u16* out, u32* units) {
  *units = 0;
  if (name == 0) return false;
  u32 n = 0;
  // The walk goes on to the terminator even after 31 units, so an over-long name is cut, not
  // refused, but must still be readable to its end. A name of 40 units gives units = 31 and a
  // terminator in out[31].
  for (;; ++n) {
    if (!guest_span_ok(name + 2 * n, 2)) return false;
    const u16 c = rd16(name + 2 * n);
    if (c == 0) break;
    if (n < kStorageNameUnits) out[n] = c;
  }
  *units = n < kStorageNameUnits ? n : kStorageNameUnits;
  out[*units] = 0;
  return true;
}

// The comparison folds a-z, so "data" finds "DATA". Creating an element relies on this to replace
// one whose name differs only in case.
tov_storage_node* find_child(tov_storage_node* storage, const u16* name) {
  for (tov_storage_node* c = storage->child; c; c = c->next)
    if (tov_cfb_name_compare(c->name, name) == 0) return c;
  return nullptr;
}

// The child leaves the list before it is released, so the storage never points at freed memory. If
// objects are still open on the child, the release detaches it and stg_Release frees it later.
void unlink_child(tov_storage_node* storage, tov_storage_node* child) {
  for (tov_storage_node** at = &storage->child; *at; at = &(*at)->next)
    if (*at == child) {
      *at = child->next;
      break;
    }
  child->next = nullptr;
  child->parent = nullptr;
  tov_storage_tree_release(child);
}

// Guest file name narrowed to bytes (units above 255 become '_'); false when unreadable.
bool narrow_path(u32 name, char* out, u32 size) {
  // Stops at size - 1 bytes to leave room for the terminator. Each unit is checked before it is
  // read, so a name running out of guest memory fails and does not fault.
  u32 n = 0;
  for (; n + 1 < size; ++n) {
    if (!guest_span_ok(name + 2 * n, 2)) return false;
    const u16 c = rd16(name + 2 * n);
    if (c == 0) break;
    out[n] = c > 255 ? '_' : static_cast<char>(c);
  }
  out[n] = 0;
  return true;
}

// Reads a whole host file; false when it cannot be opened or read completely.
bool read_host_file(const char* path, std::vector<u8>* out) {
  const int fd = tov_file_open(path, TOV_OPEN_READ);
  if (fd < 0) return false;
  tov_file_status st{};
  // Directories are refused here. The descriptor is closed on the way out whatever happens after
  // this point.
  bool ok = tov_file_stat(fd, &st) == 0 && !st.directory;
  if (ok) {
    out->resize(st.size);
    u64 done = 0;
    // A read may deliver less than asked, so it repeats until the size from the status is reached.
    // Zero bytes before that means the file became shorter and counts as a failure. An empty file
    // succeeds with no bytes.
    while (ok && done < st.size) {
      const i64 got = tov_file_read(fd, out->data() + done, st.size - done);
      ok = got > 0;
      if (ok) done += static_cast<u64>(got);
    }
  }
  tov_file_close(fd);
  return ok;
}

// Makes room for `end` bytes; false when the stream cannot hold them.
u32 grow(tov_storage_node* n, u64 end) {
  // Returns a status code, kS_OK when `end` bytes are there. It never shrinks a stream: an end at
  // or below the current size changes nothing.
  if (end > kStreamMax) return kSTG_E_MEDIUMFULL;
  if (end > n->capacity) {
    // Doubling keeps many small writes from reallocating each time: an end of 1000 reserves 2256
    // bytes. The reserve stops at kStreamMax, which also keeps it within the 32-bit capacity.
    const u64 want = end * 2 + 256 < kStreamMax ? end * 2 + 256 : kStreamMax;
    u8* data = static_cast<u8*>(std::realloc(n->data, want));
    // The old block is still valid and still owned by the node, so the stream keeps its contents.
    if (data == nullptr) return kSTG_E_INSUFFICIENTMEMORY;
    n->data = data;
    n->capacity = static_cast<u32>(want);
  }
  if (end > n->size) {
    // Clears everything between the old size and the new one. Fresh memory from realloc is
    // undefined, and after a shrink the old bytes still lie there; without this they would
    // reappear in the stream.
    std::memset(n->data + n->size, 0, end - n->size);
    n->size = static_cast<u32>(end);
  }
  return kS_OK;
}

// An object answers to IUnknown and to its own interface, both with the same address. A null iid
// or another interface clears the output and takes no reference.
u32 query(u32 self, u32 iid, u32 out, const GUID& own) {
  const GUID* want = guest_rec<GUID>(iid);
  if (iid && (hle_guid_equal(want, &kIID_IUnknown) || hle_guid_equal(want, &own))) {
    if (out) wr32(out, self);
    ++hle_com(self)->refs;
    return kS_OK;
  }
  if (out) wr32(out, 0);
  return kE_NOINTERFACE;
}

// Create-or-replace of a named child of kind `kind` in the storage of `self`.
u32 create_element(u32 self, u32 name, u32 kind, u32 out) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr || out == 0) return kSTG_E_INVALIDPOINTER;
  wr32(out, 0);
  u16 text[kStorageNameUnits + 1];
  u32 units = 0;
  if (!read_name(name, text, &units)) return kSTG_E_INVALIDPOINTER;
  if (!l->file->writable) return kSTG_E_ACCESSDENIED;
  // Allocated before the old element is unlinked, so running out of memory here leaves the
  // existing element in place.
  tov_storage_node* n = tov_storage_node_new(text, units, kind);
  if (n == nullptr) return kSTG_E_INSUFFICIENTMEMORY;
  // Replaces an element of the same name whatever its kind. Objects open on the old one go on
  // working with the detached node, which is no longer part of what gets written.
  if (tov_storage_node* old = find_child(l->node, text)) unlink_child(l->node, old);
  l->file->dirty = 1;
  n->parent = l->node;
  // New elements go to the front, which keeps the list newest first.
  n->next = l->node->child;
  l->node->child = n;
  const u32 object = open_object(l->file, n);
  if (object == 0) return kSTG_E_INSUFFICIENTMEMORY;
  wr32(out, object);
  return kS_OK;
}

u32 open_element(u32 self, u32 name, u32 kind, u32 out) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  if (out) wr32(out, 0);
  u16 text[kStorageNameUnits + 1];
  u32 units = 0;
  if (!read_name(name, text, &units)) return kSTG_E_INVALIDPOINTER;
  tov_storage_node* c = find_child(l->node, text);
  const bool storage_wanted = kind == kStorageKindStorage;
  // An element of the wrong kind is reported as not found. Asking for a storage and finding a
  // stream compares true with true and fails; asking for a stream and finding one compares true
  // with false and passes.
  if (c == nullptr || (c->kind == kStorageKindStream) == storage_wanted) return kSTG_E_FILENOTFOUND;
  // Without an output pointer the call only tests that the element exists; no object is made and
  // no count changes.
  if (out == 0) return kS_OK;
  const u32 object = open_object(l->file, c);
  if (object == 0) return kSTG_E_INSUFFICIENTMEMORY;
  wr32(out, object);
  return kS_OK;
}

}  // namespace

// --- files ----------------------------------------------------------------------------------

namespace {
// The checks both file functions start with: the guest name narrowed and an empty file record.
u32 begin_file(u32 name, u32 out, char (&guest)[kHlePathMax], tov_storage_file** f) {
  // On success the caller owns the record and must free it on each failure path until an object is
  // open on it. The record starts zeroed: no root, no references, read-only and not dirty.
  if (name == 0 || out == 0) return kSTG_E_INVALIDPOINTER;
  wr32(out, 0);
  if (!narrow_path(name, guest, sizeof guest)) return kSTG_E_INVALIDPOINTER;
  *f = static_cast<tov_storage_file*>(std::calloc(1, sizeof(tov_storage_file)));
  return *f ? kS_OK : kSTG_E_INSUFFICIENTMEMORY;
}
}  // namespace

u32 s_StgCreateDocfile(u32 name, u32 mode, u32 /*reserved*/, u32 out) {
  char guest[kHlePathMax];
  tov_storage_file* f = nullptr;
  if (const u32 hr = begin_file(name, out, guest, &f); hr != kS_OK) return hr;
  hle_host_path_for_write(guest, f->path, sizeof f->path, 0);
  tov_file_status st{};
  const bool exists = tov_path_stat(f->path, &st) == 0;
  // Decided before anything is written, so a refused call leaves the existing file alone.
  if (exists && !(mode & kStgmCreate)) {
    std::free(f);
    return kSTG_E_FILEALREADYEXISTS;
  }
  f->root = tov_storage_node_new(nullptr, 0, kStorageKindRoot);
  f->writable = 1;
  // Dirty from the start, so that flush really writes a new, empty file, and an existing one is
  // replaced at the latest when the last object is released.
  f->dirty = 1;
  if (f->root == nullptr || !build_tables()) {
    free_file(f);
    return kSTG_E_INSUFFICIENTMEMORY;
  }
  // A new file exists from now on; an old one stays whole until the first commit replaces it,
  // so a run that ends before then loses nothing. Either way a file that cannot be written
  // is reported here.
  if (exists ? st.directory || !replaceable(f->path) : !flush(f)) {
    std::fprintf(stderr, "[storage] cannot create %s\n", f->path);
    free_file(f);
    return kSTG_E_WRITEFAULT;
  }
  const u32 object = open_object(f, f->root);
  // No object holds the file yet, so no Release would ever free it.
  if (object == 0) {
    free_file(f);
    return kSTG_E_INSUFFICIENTMEMORY;
  }
  wr32(out, object);
  return kS_OK;
}

u32 s_StgOpenStorage(u32 name, u32 /*priority*/, u32 mode, u32 /*exclude*/, u32 /*reserved*/, u32 out) {
  char guest[kHlePathMax];
  tov_storage_file* f = nullptr;
  if (const u32 hr = begin_file(name, out, guest, &f); hr != kS_OK) return hr;
  // The low two bits of the mode are the access: 0 is reading only, while 1 and 2 are treated
  // alike as writable. A mode of 0x12 leaves 2 and opens for writing.
  f->writable = (mode & 3) != 0;
  if (f->writable)
    hle_host_path_for_write(guest, f->path, sizeof f->path, 1);
  else
    hle_host_path(guest, f->path, sizeof f->path);
  std::vector<u8> bytes;
  if (!read_host_file(f->path, &bytes)) {
    // There is no tree yet, so the bare record is freed and not passed to free_file.
    std::free(f);
    return kSTG_E_FILENOTFOUND;
  }
  f->root = tov_cfb_read(bytes.data(), bytes.size());
  if (f->root == nullptr) {
    std::free(f);
    return kSTG_E_INVALIDHEADER;
  }
  const u32 object = build_tables() ? open_object(f, f->root) : 0;
  if (object == 0) {
    free_file(f);
    return kSTG_E_INSUFFICIENTMEMORY;
  }
  wr32(out, object);
  return kS_OK;
}

u32 s_OleSaveToStream(u32 persist, u32 stream) {
  if (stream == 0) return kE_INVALIDARG;
  const u32 mark = hle_scratch_mark();
  const u32 clsid = hle_scratch(16);
  u32 hr = kS_OK;
  // Slot 3 of the persist object is GetClassID, slot 4 of the stream is Write, and slot 6 is Save,
  // whose last argument clears the object's own dirty mark. Each step runs only if the one before
  // returned S_OK.
  if (persist) hr = hle_call_guest(hle_com_method(persist, 3), {persist, clsid});
  // The class id goes ahead of the object's data, the order in which s_OleLoadFromStream reads it
  // back. The call goes through the method table, so the stream may be the guest's own.
  if (hr == kS_OK) hr = hle_call_guest(hle_com_method(stream, 4), {stream, clsid, 16, 0});
  if (hr == kS_OK && persist) hr = hle_call_guest(hle_com_method(persist, 6), {persist, stream, 1});
  hle_scratch_release(mark);
  return hr;
}

u32 s_OleLoadFromStream(u32 stream, u32 iid, u32 out) {
  if (out) wr32(out, 0);
  if (stream == 0 || out == 0) return kE_INVALIDARG;
  const u32 mark = hle_scratch_mark();
  const u32 clsid = hle_scratch(16);
  const u32 cell = hle_scratch(4);
  u32 hr = hle_call_guest(hle_com_method(stream, 3), {stream, clsid, 16, cell});
  // A short read (S_FALSE from our own streams) is a failure, not a success without an object.
  if ((hr == kS_OK || hr == kS_FALSE) && rd32(cell) < 16) hr = kSTG_E_READFAULT;
  if (hr == kS_OK) hr = win32_call_from_host<"CoCreateInstance">(clsid, 0, 1, iid, out);
  if (hr == kS_OK) {
    const u32 object = rd32(out);
    const u32 piid = hle_scratch_copy(&kIID_IPersistStream, 16);
    // The new object is asked for IPersistStream, and its Load, slot 5, continues in the stream
    // right after the 16 bytes of class id.
    hr = hle_call_guest(hle_com_method(object, 0), {object, piid, cell});
    if (hr == kS_OK) {
      const u32 persist = rd32(cell);
      hr = hle_call_guest(hle_com_method(persist, 5), {persist, stream});
      // Gives back only the reference from QueryInterface; the one from the creation stays with
      // the caller in out.
      hle_call_guest(hle_com_method(persist, 2), {persist});
    }
  }
  hle_scratch_release(mark);
  return hr;
}

// --- IStorage -------------------------------------------------------------------------------

u32 st_QueryInterface(u32 self, u32 iid, u32 out) { return query(self, iid, out, kIID_IStorage); }

u32 st_CreateStream(u32 self, u32 name, u32, u32, u32, u32 out) {
  return create_element(self, name, kStorageKindStream, out);
}
u32 st_CreateStorage(u32 self, u32 name, u32, u32, u32, u32 out) {
  return create_element(self, name, kStorageKindStorage, out);
}
u32 st_OpenStream(u32 self, u32 name, u32, u32, u32, u32 out) {
  return open_element(self, name, kStorageKindStream, out);
}
u32 st_OpenStorage(u32 self, u32 name, u32, u32, u32, u32, u32 out) {
  return open_element(self, name, kStorageKindStorage, out);
}

// Serves both method tables. A commit on any stream or storage writes the whole file with all
// changes made through other objects, and the flags are ignored.
u32 st_Commit(u32 self, u32) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  return flush(l->file) ? kS_OK : kSTG_E_WRITEFAULT;
}

u32 st_DestroyElement(u32 self, u32 name) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  u16 text[kStorageNameUnits + 1];
  u32 units = 0;
  if (!read_name(name, text, &units)) return kSTG_E_INVALIDPOINTER;
  if (const u32 hr = change_allowed(l); hr != kS_OK) return hr;
  tov_storage_node* c = find_child(l->node, text);
  if (c == nullptr) return kSTG_E_FILENOTFOUND;
  // Objects still open on the element keep working on the detached node, but what they write no
  // longer reaches the file.
  unlink_child(l->node, c);
  l->file->dirty = 1;
  return kS_OK;
}

u32 st_SetClass(u32 self, u32 clsid) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr || clsid == 0) return kSTG_E_INVALIDPOINTER;
  if (const u32 hr = change_allowed(l); hr != kS_OK) return hr;
  guest_copy_out(l->node->clsid, clsid, 16);
  l->file->dirty = 1;
  return kS_OK;
}

u32 stg_Release(u32 self) {
  const u32 refs = --hle_com(self)->refs;
  if (refs != 0) return refs;
  // The index lives in the guest object, so it and the link must be fetched before hle_com_free.
  const u32 i = hle_com(self)->data;
  tov_storage_link* l = link_of(self);
  hle_com_free(self);
  if (l == nullptr) return 0;
  // The place becomes free for the next open_object.
  g_links[i] = nullptr;
  tov_storage_node* n = l->node;
  tov_storage_file* f = l->file;
  std::free(l);
  // A detached node cannot be reached from the root, so free_file would miss it; its last object
  // has to free it. A node still in the tree stays there with a count of 0.
  if (--n->refs == 0 && n->detached) tov_storage_tree_release(n);
  if (--f->refs == 0) {
    // The last object on a file saves pending changes before the tree goes. Release returns a
    // count and no status, so a failed write shows only in the message from flush.
    flush(f);
    free_file(f);
  }
  return 0;
}

u32 st_SetStateBits(u32 self, u32, u32) {
  const tov_storage_link* l = link_of(self);
  return l == nullptr ? kSTG_E_INVALIDPOINTER : change_allowed(l);
}

// A read-only file answers access denied before the method admits that it is not implemented, so
// the guest gets the same refusal as from the other changing methods.
u32 st_change_notimpl_3(u32 self, u32, u32) {
  const tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  const u32 hr = change_allowed(l);
  return hr != kS_OK ? hr : kE_NOTIMPL;
}

u32 st_change_notimpl_5(u32 self, u32, u32, u32, u32) { return st_change_notimpl_3(self, 0, 0); }

u32 stg_notimpl_5(u32, u32, u32, u32, u32) { return kE_NOTIMPL; }
u32 stg_ok_1(u32) { return kS_OK; }

// --- IStream --------------------------------------------------------------------------------

u32 sm_QueryInterface(u32 self, u32 iid, u32 out) { return query(self, iid, out, kIID_IStream); }

u32 sm_Read(u32 self, u32 buffer, u32 count, u32 read) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  const tov_storage_node* n = l->node;
  // Testing for a position past the end first keeps the subtraction from wrapping. With size 100,
  // position 90 and count 20, 10 bytes are available, so 10 are copied and the answer is S_FALSE.
  const u32 avail = l->position >= n->size ? 0 : static_cast<u32>(n->size - l->position);
  const u32 got = count < avail ? count : avail;
  // Checked before anything changes, so a bad buffer leaves the position where it was. Only the
  // bytes that will be copied must be writable; at the end of the stream even a null buffer
  // passes.
  if (!guest_span_ok(buffer, got) || (got && buffer == 0)) return kSTG_E_INVALIDPOINTER;
  if (got) guest_copy_in(buffer, n->data + l->position, got);
  l->position += got;
  if (read) wr32(read, got);
  return got < count ? kS_FALSE : kS_OK;
}

u32 sm_Write(u32 self, u32 buffer, u32 count, u32 written) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  if (!l->file->writable) return kSTG_E_ACCESSDENIED;
  if (!guest_span_ok(buffer, count) || (count && buffer == 0)) return kSTG_E_INVALIDPOINTER;
  if (count) {
    // Must come before the data pointer is used, since growing may move the block. Writing 10
    // bytes at position 100 of a 60-byte stream makes it 110 long, with zeros in 60 to 99. On
    // failure the position stays.
    const u32 hr = grow(l->node, l->position + count);
    if (hr != kS_OK) return hr;
    guest_copy_out(l->node->data + l->position, buffer, count);
  }
  l->position += count;
  l->file->dirty = 1;
  if (written) wr32(written, count);
  return kS_OK;
}

u32 sm_Seek(u32 self, u32 move_low, u32 move_high, u32 origin, u32 position) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  // The two halves form one signed 64-bit distance: high 0xFFFFFFFF with low 0xFFFFFFF6 is -10.
  const i64 move = static_cast<i64>(static_cast<u64>(move_high) << 32 | move_low);
  // Origin 1 counts from the current position and 2 from the end of the stream; any other value
  // counts from the start.
  const u64 base = origin == 1 ? l->position : origin == 2 ? l->node->size : 0;
  // The target in 64 bits, never truncated; before the start (or past 2^63) it is refused.
  if ((move < 0 && static_cast<u64>(-(move + 1)) + 1 > base) ||
      (move > 0 && base > static_cast<u64>(INT64_MAX) - static_cast<u64>(move)))
    return kSTG_E_SEEKERROR;
  // A negative move works through unsigned wrap: 100 plus the cast of -10 gives 90. The test above
  // makes that sound, and its -(move + 1) + 1 form avoids negating the smallest 64-bit value,
  // which would overflow.
  l->position = base + static_cast<u64>(move);
  if (position) {
    guest_write(position, ULARGE_INTEGER{static_cast<u32>(l->position), static_cast<u32>(l->position >> 32)});
  }
  return kS_OK;
}

u32 sm_SetSize(u32 self, u32 size_low, u32 size_high) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr) return kSTG_E_INVALIDPOINTER;
  if (const u32 hr = change_allowed(l); hr != kS_OK) return hr;
  const u64 size = static_cast<u64>(size_high) << 32 | size_low;
  if (size > kStreamMax) return kSTG_E_MEDIUMFULL;
  if (size < l->node->size) {
    // Shrinking keeps the memory and the old bytes; grow clears them if the stream gets longer
    // again. The seek positions of open objects do not move, so they can end up past the end.
    l->node->size = static_cast<u32>(size);
  } else {
    const u32 hr = grow(l->node, size);
    if (hr != kS_OK) return hr;
  }
  l->file->dirty = 1;
  return kS_OK;
}

u32 sm_CopyTo(u32 self, u32 dest, u32 count_low, u32 count_high, u32 read, u32 written) {
  tov_storage_link* l = link_of(self);
  // The destination must be a stream of this module, since the copy works directly on its node.
  // Comparing the method table comes first because link_of would take any object's data for an
  // index.
  tov_storage_link* d = dest && hle_com(dest)->vtable == g_stream_vtable ? link_of(dest) : nullptr;
  if (l == nullptr || d == nullptr) return kSTG_E_INVALIDPOINTER;
  if (const u32 hr = change_allowed(d); hr != kS_OK) return hr;
  const u64 count = static_cast<u64>(count_high) << 32 | count_low;
  const u64 avail = l->position >= l->node->size ? 0 : l->node->size - l->position;
  // Limited to what the source still holds, so asking for more than that copies the rest and
  // succeeds.
  const u64 n = count < avail ? count : avail;
  if (n) {
    // Copied through a buffer: source and destination may be one stream.
    std::vector<u8> bytes(l->node->data + l->position, l->node->data + l->position + n);
    // Comes after the bytes were copied out: if both objects share a node, growing it may move the
    // memory the source pointer refers to. On failure neither position has changed.
    const u32 hr = grow(d->node, d->position + n);
    if (hr != kS_OK) return hr;
    std::memcpy(d->node->data + d->position, bytes.data(), n);
  }
  l->position += n;
  d->position += n;
  d->file->dirty = 1;
  // The copy is done in full or not at all, so both counters receive the same n.
  for (const u32 out : {read, written})
    if (out) {
      guest_write(out, ULARGE_INTEGER{static_cast<u32>(n), static_cast<u32>(n >> 32)});
    }
  return kS_OK;
}

u32 sm_LockRegion(u32, u32, u32, u32, u32, u32) { return kS_OK; }

u32 sm_Stat(u32 self, u32 statstg, u32 flag) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr || statstg == 0) return kSTG_E_INVALIDPOINTER;
  const tov_storage_node* n = l->node;
  STATSTG s{};
  if (!(flag & kStatFlagNoName)) {
    // 64 bytes hold the longest name, 31 units and a terminator. The block is passed to the guest
    // in the record and is not freed here.
    s.pwcsName = hle_alloc_guest(64);
    if (s.pwcsName == 0) return kE_OUTOFMEMORY;
    guest_copy_in(s.pwcsName, n->name, 2ull * (tov_storage_name_units(n->name) + 1));
  }
  // A root is reported as an ordinary storage, so the guest never sees the internal root kind.
  // Storages and the root report size 0.
  s.type = n->kind == kStorageKindRoot ? kStorageKindStorage : n->kind;
  s.cbSize = n->kind == kStorageKindStream ? n->size : 0;
  std::memcpy(&s.clsid, n->clsid, 16);
  guest_write(statstg, s);
  return kS_OK;
}

u32 sm_Clone(u32 self, u32 out) {
  tov_storage_link* l = link_of(self);
  if (l == nullptr || out == 0) return kSTG_E_INVALIDPOINTER;
  // The copy shares the node, so each sees what the other writes, but it has its own position,
  // starting where the original stands now. On failure out receives 0.
  const u32 object = open_object(l->file, l->node, l->position);
  wr32(out, object);
  return object ? kS_OK : kSTG_E_INSUFFICIENTMEMORY;
}

namespace {
// Every file and link is forgotten without writing; their guest objects go with the heap.
void storage_reset() {
  std::vector<tov_storage_file*> files;
  for (tov_storage_link*& l : g_links) {
    if (l == nullptr) continue;
    // Several links can share a file, so each file is collected once; otherwise it would be freed
    // twice below.
    bool known = false;
    for (tov_storage_file* f : files) known |= f == l->file;
    if (!known) files.push_back(l->file);
    // Detached nodes hang under no root and can be found only through their links. Each link gives
    // up its own reference, and the last one frees the node.
    if (l->node->detached && --l->node->refs == 0) tov_storage_tree_release(l->node);
    std::free(l);
    l = nullptr;
  }
  for (tov_storage_file* f : files) {
    f->root->refs = 0;
    // Nodes still open below the root are freed with it.
    std::vector<tov_storage_node*> todo{f->root};
    while (!todo.empty()) {
      tov_storage_node* n = todo.back();
      todo.pop_back();
      // The counts must be 0 before free_file: the tree release would otherwise detach open nodes
      // and keep them for a last release that can no longer come.
      n->refs = 0;
      for (tov_storage_node* c = n->child; c; c = c->next) todo.push_back(c);
    }
    // No flush comes before this, so changes that were not committed are lost.
    free_file(f);
  }
  g_links.clear();
  // The tables lived in the old guest heap. Zero makes build_tables create them again on the next
  // open.
  g_storage_vtable = g_stream_vtable = 0;
}
}  // namespace
TOV_ON_RESET(storage_reset);
