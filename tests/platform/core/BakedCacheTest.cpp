// Baked entries read in parts: the same check as a whole read, and a payload the caller cannot
// take of its size left for the caller to make again.
#include "platform/core/BakedCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/support/TestWorld.h"

using namespace fd;

TEST(BakedChecksum, BytesFedInPartsHashAsTheWholeDoes) {
  std::string bytes;
  for (int i = 0; i < 77; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
  const std::vector<std::vector<std::size_t>> splits = {
      {77}, {0, 77}, {1, 76}, {7, 1, 69}, {8, 8, 61}, {3, 3, 3, 68}, {76, 1}, {13, 0, 40, 24},
  };
  for (const auto& split : splits) {
    baked::Checksummer c(bytes.size());
    std::size_t at = 0;
    for (std::size_t n : split) {
      c.Feed(std::string_view(bytes).substr(at, n));
      at += n;
    }
    EXPECT_EQ(c.Done(), baked::Checksum(bytes)) << split.size() << " parts, the first " << split[0];
  }
}

TEST(BakedReadInto, AnEntryReadInPartsIsReadsPayloadAndOnlyDamageWarns) {
  test::TestWorld world;
  const std::string payload = "levels laid end to end: 0123456789abcdef";
  baked::Write("test", 7, payload);
  std::string a(10, '\0'), b(payload.size() - 10, '\0');
  auto halves = [&](std::size_t bytes) {
    return bytes == payload.size() ? std::vector<FilePart>{{a.data(), a.size()}, {b.data(), b.size()}} : std::vector<FilePart>{};
  };
  ASSERT_TRUE(baked::ReadInto("test", 7, halves));
  EXPECT_EQ(a + b, payload);

  // A sound entry of a size the caller does not take: quietly not read, and kept.
  const int warnings = log::WarningCount();
  EXPECT_FALSE(baked::ReadInto("test", 7, [](std::size_t) { return std::vector<FilePart>{}; }));
  EXPECT_EQ(log::WarningCount(), warnings);
  EXPECT_TRUE(std::filesystem::exists(baked::PathOf("test", 7)));

  // Damaged (a flipped byte, cut short): one warning each, the entry removed, whatever the caller takes.
  for (int cut : {0, 5}) {
    baked::Write("test", 7, payload);
    std::string file;
    {
      std::ifstream in(baked::PathOf("test", 7), std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (cut) file.resize(file.size() - static_cast<std::size_t>(cut));
    else file.back() ^= 1;
    std::ofstream(baked::PathOf("test", 7), std::ios::binary | std::ios::trunc) << file;
    const int before = log::WarningCount();
    EXPECT_FALSE(baked::ReadInto("test", 7, halves));
    EXPECT_EQ(log::WarningCount(), before + 1) << "cut " << cut;
    EXPECT_FALSE(std::filesystem::exists(baked::PathOf("test", 7)));
  }
}
