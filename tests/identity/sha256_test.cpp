#include "frontend/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixtures/pe_build.h"
#include "support/process.h"

namespace {

using namespace tov_test;

std::string hex_of(const std::string& data, size_t piece) {
  tov_sha256 c;
  tov_sha256_init(&c);
  for (size_t i = 0; i < data.size(); i += piece)
    tov_sha256_update(&c, data.data() + i, std::min(piece, data.size() - i));
  u8 d[32];
  char hex[65];
  tov_sha256_final(&c, d);
  tov_sha256_hex(d, hex);
  return hex;
}

// Each test runs the block function the processor offers and then the portable one, forced.
class Sha256 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { tov_sha256_use_portable(GetParam()); }
  void TearDown() override { tov_sha256_use_portable(0); }
};
INSTANTIATE_TEST_SUITE_P(BlockFunction, Sha256, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Portable" : "Chosen";
                         });

TEST_P(Sha256, ChoosesTheProcessorInstructionsOnlyWhenNotForced) {
  if (GetParam()) EXPECT_FALSE(tov_sha256_uses_extensions());
  // Whether the chosen one is the processor's depends on the machine; say which ran.
  else
    std::printf("[sha256] processor SHA instructions %s\n",
                tov_sha256_uses_extensions() ? "in use" : "not present");
}

TEST_P(Sha256, PublishedVectors) {
  EXPECT_EQ(hex_of("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex_of("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 5),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(hex_of(std::string(1000000, 'a'), 4096),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Sizes around the block and padding boundaries, fed in pieces of several sizes, judged by
// sha256sum on the same bytes.
TEST_P(Sha256, AgreesWithSha256sum) {
  temp_dir t;
  std::mt19937 rng(7);
  const std::string tool = find_tool("sha256sum");
  ASSERT_FALSE(tool.empty());
  for (size_t size : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 65537u, 300001u}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    t.write("f", data);
    const process_result r = run_process({tool, t.file("f")});
    ASSERT_EQ(r.status, 0);
    const std::string want = r.out.substr(0, 64);
    for (size_t piece : {1u, 7u, 64u, 4096u, 1u << 20})
      EXPECT_EQ(hex_of(data, piece), want) << size << " in pieces of " << piece;
  }
}

}  // namespace
