/*
 * Checks that a file's type is told from its first bytes and not from its name: every sample is
 * written as file.bmp. What is missing, too short or a folder gives kUnrecognized.
 */
#include "engine/signatures.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

TEST(Signatures, IdentifiesByTheFirstBytes) {
  const test::TempFolder folder;
  struct Case {
    std::string bytes;
    const char* type;
  };
  // The more specific signature wins: CR at offset 8 makes a TIFF header a CR2. The size bytes
  // after RIFF are ignored. The E of Exif is written as \x45 because a plain E would be read as
  // part of the hex escape before it.
  const Case cases[] = {
      {"BM6", "BMP"},
      {"B", kUnrecognized},
      {"", kUnrecognized},
      {std::string("II*\0\x10\0\0\0CR\x02\0", 12), "CR2"},
      {std::string("II*\0\x08\0\0\0", 8), "TIFF (LE)"},
      {std::string("\xFF\xD8\xFF\xE1\x12\x34\x45xif\0\0", 12), "JPEG/EXIF"},
      {std::string("\xFF\xD8\xFF\xE1\x12\x34Other!", 12), kUnrecognized},
      {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01", 12), "JPEG/JFIF"},
      {std::string("\xFF\xD8\xFF\xDB", 4), "JPG"},
      {"RIFF\x01\x02\x03\x04WEBPVP8 ", "WEBP"},
      {"RIFF\xFF\xFF\xFF\xFFWAVEfmt ", "WAV"},
      {"\x89PNG\r\n\x1A\n", "PNG"},
      {std::string("Rar!\x1A\x07\0", 7), "RAR (1.5+)"},
      {std::string("Rar!\x1A\x07\x01\0", 8), "RAR (5.0+)"},
      {std::string("AT&TFORM\0\0\0\0DJVU", 16), "DJVU"},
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
