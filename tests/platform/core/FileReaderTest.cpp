// The one file reader and the limited JSON parse: hostile files are refused with a message,
// never waited on, never read past their cap, never followed outside their root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/FileReader.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Reflection.h"

using namespace fd;
namespace fs = std::filesystem;

namespace {

// The folder "root" is what tests pass as the allowed root; dir itself is its parent, so a file
// written straight into dir exists but lies outside that root.
class FileReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fivedays-reader-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "root");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes bytes at rel under dir and returns the full path. The folder part of rel must already
  // exist, since the stream creates none.
  std::string Write(const std::string& rel, const std::string& bytes) {
    fs::path p = dir / rel;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir;
};

// Flattens a refusal into "path: problem" so that one string comparison checks both. Accepted text
// gives "parsed", which matches no expected refusal; a problem at the document's root has an empty
// path and so starts with ": ".
std::string ProblemOf(std::string_view text, JsonLimits limits = {}) {
  try {
    ParseJson(text, limits);
  } catch (const SceneDataError& e) {
    return e.path() + ": " + e.problem();
  }
  return "parsed";
}

}  // namespace

TEST_F(FileReaderTest, ReadsARegularFileWhole) {
  std::string p = Write("root/a.json", "{\"a\": 1}");
  FileRead r = ReadFile(p, FileKind::Scene, (dir / "root").string(), "a.json");
  ASSERT_TRUE(r) << r.Message();
  EXPECT_EQ(r.bytes, "{\"a\": 1}");
}

TEST_F(FileReaderTest, ReadsIntoTheCallersPartsOnlyWhenTheyCoverTheFileExactly) {
  std::string p = Write("root/parts.bin", "headbody-and-tail");
  // 4 + 9 + 4 = 17 bytes, the file's exact length. The arrays have no terminator, so the strings
  // below are built with explicit lengths.
  char head[4], body[9], tail[4];
  FileRead r = ReadFileInto(p, FileKind::BakedCache, (dir / "root").string(), [&](std::size_t bytes) {
    EXPECT_EQ(bytes, 17u);
    return std::vector<FilePart>{{head, 4}, {body, 9}, {tail, 4}};
  });
  ASSERT_TRUE(r) << r.Message();
  EXPECT_EQ(std::string(head, 4) + "|" + std::string(body, 9) + "|" + std::string(tail, 4), "head|body-and-|tail");
  // The content went to the caller's parts, so the result carries no second copy.
  EXPECT_TRUE(r.bytes.empty());
  // Parts short of the file, past it, or none: refused, whatever was read left as it lies.
  for (std::size_t cover : {16u, 18u, 0u}) {
    // 16 is one byte short of the file and 18 one past it; 0 hands back no parts at all. The
    // buffer is as large as the part claims, so even a wrong read stays inside it.
    std::string buffer(cover, '\0');
    FileRead bad = ReadFileInto(p, FileKind::BakedCache, {}, [&](std::size_t) {
      return cover ? std::vector<FilePart>{{buffer.data(), cover}} : std::vector<FilePart>{};
    });
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.problem, "unexpected size");
  }
  // The open's checks are ReadFile's.
  EXPECT_EQ(ReadFileInto("/dev/zero", FileKind::BakedCache, {}, [](std::size_t) { return std::vector<FilePart>{}; }).problem,
            "not a regular file (a character device)");
  EXPECT_TRUE(ReadFileInto((dir / "root/none").string(), FileKind::BakedCache, {}, [](std::size_t) {
                return std::vector<FilePart>{};
              }).missing());
}

TEST_F(FileReaderTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  std::string fifo = (dir / "root/fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  FileRead r = ReadFile(fifo, FileKind::Settings);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.problem, "not a regular file (a FIFO)");

  FileRead folder = ReadFile((dir / "root").string(), FileKind::Scene);
  EXPECT_FALSE(folder);
  EXPECT_EQ(folder.problem, "not a regular file (a folder)");

  // /dev/zero never reaches an end of file, so reading it to the end would never finish.
  FileRead device = ReadFile("/dev/zero", FileKind::SoundClip);
  EXPECT_EQ(device.problem, "not a regular file (a character device)");

  FileRead missing = ReadFile((dir / "root/none").string(), FileKind::Scene);
  EXPECT_TRUE(missing.missing());
}

TEST_F(FileReaderTest, RefusesAFileAboveItsKindsCapBeforeReadingIt) {
  // One byte over the cap is refused, and the file of exactly the cap below is accepted: the limit
  // is inclusive.
  std::string p = Write("root/big.txt", std::string(MaxFileBytes(FileKind::Text) + 1, 'x'));
  FileRead r = ReadFile(p, FileKind::Text);
  EXPECT_FALSE(r);
  EXPECT_NE(r.problem.find("more than the limit"), std::string::npos) << r.problem;
  EXPECT_TRUE(r.bytes.empty());
  Write("root/ok.txt", std::string(MaxFileBytes(FileKind::Text), 'x'));
  EXPECT_TRUE(ReadFile((dir / "root/ok.txt").string(), FileKind::Text));
}

TEST_F(FileReaderTest, RefusesASymlinkThatLeadsOutsideItsRoot) {
  // Written beside root, not in it. The link's own path is inside root, so only a check on where
  // it leads can refuse it.
  std::string outside = Write("secret.json", "{}");
  fs::create_symlink(outside, dir / "root/link.json");
  FileRead r = ReadFile((dir / "root/link.json").string(), FileKind::Prefab, (dir / "root").string(), "link.json");
  EXPECT_FALSE(r);
  EXPECT_NE(r.problem.find("outside"), std::string::npos) << r.problem;
  // rfind with position 0 matches only at the start: the message opens with the display name given
  // as the last argument, not with the full path.
  EXPECT_EQ(r.Message().rfind("link.json: ", 0), 0u);
  // A link that stays inside is fine, and so is one to /dev/zero refused as a device.
  Write("root/real.json", "{}");
  fs::create_symlink(dir / "root/real.json", dir / "root/inside.json");
  EXPECT_TRUE(ReadFile((dir / "root/inside.json").string(), FileKind::Prefab, (dir / "root").string()));
  // The target is both outside root and a device, so only the refusal is checked, not which reason
  // was given.
  fs::create_symlink("/dev/zero", dir / "root/zero.wav");
  EXPECT_FALSE(ReadFile((dir / "root/zero.wav").string(), FileKind::SoundClip, (dir / "root").string()));
}

TEST(JsonParse, RefusesWithThePathAndTheProblem) {
  struct Case {
    const char* text;
    JsonLimits limits;
    const char* expected;
  };
  JsonLimits shallow;
  // In the case below the outer object is level 1, /a level 2 and /a/0 level 3, so the array at
  // /a/0/0 is the first one too deep.
  shallow.maxDepth = 3;
  JsonLimits few;
  // The array counts as a value itself: with elements 0 to 3 that makes five, and the element at
  // /4 is the sixth.
  few.maxValues = 5;
  JsonLimits oneObject;
  oneObject.maxObjects = 1;
  // Paths are JSON Pointers, so within a key "/" is written ~1 and "~" is written ~0: the key a/b~
  // shows as a~1b~0.
  const Case cases[] = {
      {R"({"a": {"b": 1, "b": 2}})", {}, "/a/b: duplicate key 'b'"},
      {"{\"a\\u0000b\": 1}", {}, "/a\\u0000b: a key holds a control character"},
      {R"({"a": [[[1]]]})", shallow, "/a/0/0: nesting deeper than 3 levels"},
      {"[1, 2, 3, 4, 5, 6]", few, "/4: more than 5 values"},
      {R"([{}, {}])", oneObject, "/1: more than 1 objects"},
      {R"({"a/b~": [1, 1e999]})", {}, "/a~1b~0/1: a number is out of range"},
      {"", {}, ": file is empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProblemOf(c.text, c.limits), c.expected) << c.text;
  // Only the start is compared, because what follows is the parser's own wording.
  EXPECT_EQ(ProblemOf(R"({"a": [1, {"b": tru}]})").rfind("/a/1/b: not valid JSON (parse error", 0), 0u)
      << ProblemOf(R"({"a": [1, {"b": tru}]})");
}

TEST(JsonParse, BuildsTheSameTreeAsTheLibrary) {
  // The "u" number is 2^64 - 1, which fits only an unsigned 64-bit integer; a parser going through
  // signed or floating-point values would build a different tree.
  const char* text = R"({"n": null, "b": [true, false], "i": -3, "u": 18446744073709551615, "f": 0.5,
                         "s": "x\u00e9", "o": {"deep": [[], {}]}})";
  JsonCounts counts;
  Json mine = ParseJson(text, {}, &counts);
  EXPECT_EQ(mine, Json::parse(text));
  // Objects are the root, "o" and the empty one inside "deep". The values count containers too:
  // the root, its seven members, two booleans, "deep" and its two empty containers make 13.
  EXPECT_EQ(counts.objects, 3u);
  EXPECT_EQ(counts.values, 13u);
}
