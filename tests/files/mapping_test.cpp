// File mappings: views of host files in guest memory and memory-only blocks for DIB sections.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "runtime/handles.h"

namespace {

using tov_test::FilesTest;
using tov_test::kGenericRead;
using tov_test::kGenericWrite;
using tov_test::kOpenExisting;

// Checks that file mappings show host file bytes in guest memory, and which writes get back to the
// file. Most tests open a patterned file, make a mapping from its handle, map views of it and
// compare guest reads with the pattern or with the file on disk. Mappings without a file are
// tested both through ordinary views and through a directly acquired block that is kept alive by a
// reference count. Refused requests are checked by their last-error code.
constexpr u32 kPageReadOnly = 2, kPageReadWrite = 4, kPageWriteCopy = 8;
constexpr u32 kMapWrite = 2, kMapRead = 4, kMapCopy = 1;
// Passed in place of a file handle to ask for a mapping with no file behind it, which then needs
// an explicit size.
constexpr u32 kMemoryOnly = 0xFFFFFFFFu;

class Mapping : public FilesTest {
 protected:
  // A file of n bytes 'a', 'b', ... opened with the given access.
  u32 file(const std::string& name, u32 n, u32 access) {
    std::string s(n, '\0');
    // The byte at offset i is 'a' + i % 26, so a test can work out the expected value at any
    // offset.
    for (u32 i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    put(name, s);
    const u32 h = open(name, access, kOpenExisting);
    EXPECT_NE(h, 0xFFFFFFFFu);
    return h;
  }
};

TEST_F(Mapping, WritesThroughAViewReachTheFileAndCopyOnWriteViewsDoNot) {
  const u32 f = file("data.bin", 8192, kGenericRead | kGenericWrite);
  // A size of zero in both halves takes the length of the file.
  const u32 m = k_CreateFileMappingA(f, 0, kPageReadWrite, 0, 0, 0);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
  k_CloseHandle(f);  // the mapping keeps its own descriptor

  const u32 shared = k_MapViewOfFile(m, kMapWrite, 0, 0, 0);
  ASSERT_NE(shared, 0u);
  EXPECT_EQ(rd8(shared), 'a');
  // Offset 4097 lies in the second 4096-byte page; 4097 % 26 is 15, so the byte is 'p'.
  EXPECT_EQ(rd8(shared + 4097), 'a' + 4097 % 26);
  // Replaces the letters k to n at offsets 10 to 13 with four '!' characters.
  wr32(shared + 10, 0x21212121);

  const u32 copy = k_MapViewOfFile(m, kMapCopy, 0, 0, 4096);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(rd32(copy + 10), 0x21212121u);  // sees the file as it is
  wr32(copy, 0x3F3F3F3F);
  // The shared view still reads the original letters, low byte first, so the write to the copy
  // stayed private.
  EXPECT_EQ(rd32(shared), 0x64636261u);  // "abcd"

  // Read while both views are still mapped: the write is visible in the file without waiting for
  // an unmap.
  EXPECT_EQ(content("data.bin").substr(0, 16), std::string("abcdefghij!!!!op"));
  EXPECT_EQ(k_UnmapViewOfFile(copy), 1u);
  EXPECT_EQ(k_UnmapViewOfFile(shared), 1u);
  EXPECT_EQ(k_UnmapViewOfFile(shared), 0u);
  EXPECT_EQ(k_CloseHandle(m), 1u);
  EXPECT_EQ(content("data.bin").substr(0, 16), std::string("abcdefghij!!!!op"));
}

TEST_F(Mapping, WriteCopyMappingsNeverWriteTheFile) {
  const u32 f = file("wc.bin", 4096, kGenericRead | kGenericWrite);
  const u32 m = k_CreateFileMappingA(f, 0, kPageWriteCopy, 0, 0, 0);
  ASSERT_NE(m, 0u);
  // Write access is requested, but the mapping's write-copy protection decides: the view is
  // writable and its changes stay in memory.
  const u32 v = k_MapViewOfFile(m, kMapWrite, 0, 0, 0);
  ASSERT_NE(v, 0u);
  wr8(v, 'Z');
  EXPECT_EQ(rd8(v), 'Z');
  k_UnmapViewOfFile(v);
  k_CloseHandle(m);
  k_CloseHandle(f);
  EXPECT_EQ(content("wc.bin")[0], 'a');
}

TEST_F(Mapping, ViewsAtAnOffsetAndReadOnlyFiles) {
  const u32 f = file("ro.bin", 3 * 65536, kGenericRead);
  const u32 m = k_CreateFileMappingA(f, 0, kPageReadOnly, 0, 0, 0);
  ASSERT_NE(m, 0u);
  // The offset is 65536, the granularity Windows demands for view offsets, while the length of 100
  // need not fill a page. 65536 % 26 is 16, so the first byte is 'q'.
  const u32 v = k_MapViewOfFile(m, kMapRead, 0, 65536, 100);
  ASSERT_NE(v, 0u);
  EXPECT_EQ(rd8(v), 'a' + 65536 % 26);
  k_UnmapViewOfFile(v);
  // A read-write mapping over a read-only descriptor gets no writable view.
  const u32 rw = k_CreateFileMappingA(f, 0, kPageReadWrite, 0, 0, 0);
  ASSERT_NE(rw, 0u);
  // Creating the mapping succeeds; the mismatch with the read-only file shows only here, as error
  // 8.
  EXPECT_EQ(k_MapViewOfFile(rw, kMapWrite, 0, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  k_CloseHandle(rw);
  k_CloseHandle(m);
  k_CloseHandle(f);
}

TEST_F(Mapping, SizesOffsetsAndCounts) {
  hle_set_last_error(0);
  EXPECT_EQ(k_CreateFileMappingA(kMemoryOnly, 0, kPageReadWrite, 0, 0, 0), 0u);
  // 1006 is ERROR_FILE_INVALID, given whenever the size comes out as zero: no size for a
  // memory-only mapping, or an empty file.
  EXPECT_EQ(hle_get_last_error(), 1006u);
  const u32 empty = file("empty", 0, kGenericRead);
  EXPECT_EQ(k_CreateFileMappingA(empty, 0, kPageReadOnly, 0, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 1006u);
  k_CloseHandle(empty);
  // The size of 16 is valid, so the unknown handle alone causes error 6.
  EXPECT_EQ(k_CreateFileMappingA(0x12345u, 0, kPageReadOnly, 0, 16, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 6u);

  const u32 ten = file("ten", 10, kGenericRead);
  const u32 m = k_CreateFileMappingA(ten, 0, kPageReadOnly, 0, 0, 0);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(static_cast<tov_file_mapping*>(hle_handle_obj(m, TOV_HANDLE_FILE_MAPPING))->size, 10u);
  // An offset equal to the size leaves nothing to map and gives error 6, whereas a length of 11
  // from offset 0 runs past the end and gives 87.
  EXPECT_EQ(k_MapViewOfFile(m, kMapRead, 0, 10, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 6u);
  EXPECT_EQ(k_MapViewOfFile(m, kMapRead, 0, 0, 11), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  EXPECT_EQ(k_MapViewOfFile(0x12345u, kMapRead, 0, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 6u);
  const u32 v = k_MapViewOfFile(m, kMapRead, 0, 0, 0);
  ASSERT_NE(v, 0u);
  // The length is explicit because the file's ten bytes include no NUL.
  EXPECT_EQ(std::string(guest_str(v), 10), "abcdefghij");
  EXPECT_EQ(k_UnmapViewOfFile(v), 1u);
  EXPECT_EQ(k_UnmapViewOfFile(v + 1), 0u);
  k_CloseHandle(m);
  k_CloseHandle(ten);
}

TEST_F(Mapping, MemoryOnlyViewsAreTheirOwnAndThe65thCannotBeUnmapped) {
  const u32 m = k_CreateFileMappingA(kMemoryOnly, 0, kPageReadWrite, 0, 4096, 0);
  ASSERT_NE(m, 0u);
  std::vector<u32> views;
  for (int i = 0; i < 65; ++i) {
    const u32 v = k_MapViewOfFile(m, kMapWrite, 0, 0, 0);
    ASSERT_NE(v, 0u);
    // Each new view starts zeroed although the earlier ones have been written, so every view has
    // memory of its own.
    EXPECT_EQ(rd32(v), 0u);
    wr32(v, static_cast<u32>(i) + 1);
    views.push_back(v);
  }
  EXPECT_EQ(rd32(views[0]), 1u);  // no shared bytes
  // The view at index 64 was mapped and written like the others, yet unmapping it returns 0;
  // indexes 0 to 63 return 1.
  EXPECT_EQ(k_UnmapViewOfFile(views[64]), 0u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(k_UnmapViewOfFile(views[i]), 1u);
  k_CloseHandle(m);
}

TEST_F(Mapping, DibBlockOutlivesTheHandle) {
  const u32 m = k_CreateFileMappingA(kMemoryOnly, 0, kPageReadWrite, 0, 64, 0);
  u32 a = 0, b = 0;
  // Offset 2 is refused because a DIB section's offset must be a multiple of four.
  EXPECT_EQ(hle_mapping_acquire(m, 2, 8, &a), nullptr);
  EXPECT_EQ(hle_get_last_error(), 87u);
  // 60 + 8 is 68, past the 64-byte block.
  EXPECT_EQ(hle_mapping_acquire(m, 60, 8, &a), nullptr);
  EXPECT_EQ(hle_get_last_error(), 87u);
  tov_file_mapping* one = hle_mapping_acquire(m, 0, 64, &a);
  // 16 + 48 is exactly 64, so this range just fits. Both calls return the same object, with
  // addresses 16 bytes apart in one block.
  tov_file_mapping* two = hle_mapping_acquire(m, 16, 48, &b);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one, two);
  EXPECT_EQ(b, a + 16);
  // One reference belongs to the handle and one to each acquire. Closing the handle drops only its
  // own, so the block and its contents remain.
  EXPECT_EQ(one->references, 3);
  wr32(b, 0xABCD);
  EXPECT_EQ(k_CloseHandle(m), 1u);
  EXPECT_EQ(one->references, 2);
  EXPECT_EQ(rd32(a + 16), 0xABCDu);
  EXPECT_TRUE(hle_heap_ok(guest_host(a)));
  hle_mapping_release(two);
  hle_mapping_release(one);
  // The last release frees the block, so neither the object nor its addresses may be used from
  // here on.
  EXPECT_FALSE(hle_heap_ok(guest_host(a)));
}

TEST_F(Mapping, FileBackedDibSectionsAreRefused) {
  const u32 f = file("dib", 64, kGenericRead);
  const u32 m = k_CreateFileMappingA(f, 0, kPageReadOnly, 0, 0, 0);
  u32 a = 0;
  testing::internal::CaptureStderr();
  // The range is aligned and within the 64 bytes, so the file behind the mapping is the only
  // reason for the refusal.
  EXPECT_EQ(hle_mapping_acquire(m, 0, 16, &a), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[gdi] file-backed DIB sections are not implemented\n");
  // 50 is ERROR_NOT_SUPPORTED.
  EXPECT_EQ(hle_get_last_error(), 50u);
  k_CloseHandle(m);
  k_CloseHandle(f);
}

}  // namespace
