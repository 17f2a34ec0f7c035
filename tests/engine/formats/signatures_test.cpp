/*
 * Checks the type name that IdentifyFileType gives for small files with chosen first bytes. One
 * test builds a file from each row of a fixture table and then shortens it; the other uses headers
 * written out by hand, a missing file and a folder. The written files are all called file.bmp, so
 * a right answer cannot come from the extension.
 */
#include "engine/formats/signatures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// The bytes a signature row lists, as "offset:hex" pieces: "0:525946 8:57454250".
// Bytes the row does not list are 0.
std::string RowBytes(const std::string& pieces) {
  std::string bytes;
  std::istringstream stream(pieces);
  for (std::string piece; stream >> piece;) {
    const size_t colon = piece.find(':');
    size_t at = std::stoul(piece.substr(0, colon));
    for (size_t i = colon + 1; i + 1 < piece.size(); i += 2, ++at) {
      // Growing one byte at a time fills gaps with zeros: "0:52 4:41" gives five bytes, of which
      // the middle three are 0.
      if (bytes.size() <= at) bytes.resize(at + 1, '\0');
      bytes[at] = static_cast<char>(std::stoi(piece.substr(i, 2), nullptr, 16));
    }
  }
  return bytes;
}

TEST(Signatures, EveryRowOfTheTable) {
  const test::TempFolder folder;
  const auto rows = test::FixtureRows("signatures.tsv");
  ASSERT_EQ(rows.size(), 79u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0] + " " + row[1]);
    std::string bytes = RowBytes(row[1]);
    EXPECT_EQ(IdentifyFileType(folder.Write("file.bmp", bytes)), row[0]);
    // Every byte the row lists counts: one byte less is another type.
    bytes.pop_back();
    EXPECT_NE(IdentifyFileType(folder.Write("file.bmp", bytes)), row[0]);
  }
}

TEST(Signatures, IdentifiesByTheFirstBytes) {
  const test::TempFolder folder;
  struct Case {
    std::string bytes;
    const char* type;
  };
  // Headers with zero bytes inside are given with their length, since a plain literal would end at
  // the first zero.
  const Case cases[] = {
      {"BM6", "BMP"},
      {"B", kUnrecognized},
      {"", kUnrecognized},
      {std::string("II*\0\x10\0\0\0CR\x02\0", 12), "CR2"},  // the later row wins
      {std::string("\xFF\xD8\xFF\xE1\x12\x34\x45xif\0\0", 12), "JPEG/EXIF"},
      {std::string("\xFF\xD8\xFF\xE1\x12\x34Other!", 12), kUnrecognized},
      {"RIFF\x01\x02\x03\x04WEBPVP8 ", "WEBP"},
      {"hello world", kUnrecognized},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdentifyFileType(folder.Write("file.bmp", c.bytes)), c.type) << c.bytes;
  }
  EXPECT_EQ(IdentifyFileType(folder / "missing.bmp"), kUnrecognized);
  EXPECT_EQ(IdentifyFileType(folder.Path()), kUnrecognized);
}

}  // namespace
}  // namespace quillmark
