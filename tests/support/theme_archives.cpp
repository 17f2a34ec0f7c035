/*
 * Builds ZIP archives and PNG pictures in memory for tests. The archive is written by libarchive
 * into a buffer of fixed size that is then cut to the bytes used. Plain pictures come from libpng;
 * the inflating one borrows the header of such a picture and adds chunks assembled here around a
 * zlib stream of zeros.
 */
#include "support/theme_archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace quillmark::test {

std::string ZipArchive(const ArchiveEntries& entries) {
  // The archive has to fit into these 8 MiB (8388608 bytes), since libarchive does not enlarge the
  // buffer.
  std::string bytes(size_t{8} << 20, '\0');
  size_t used = 0;
  const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
  archive_write_set_format_zip(writer.get());
  archive_write_open_memory(writer.get(), bytes.data(), bytes.size(), &used);
  for (const auto& [name, content] : entries) {
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                              archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size()));
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_write_header(writer.get(), entry.get());
    archive_write_data(writer.get(), content.data(), content.size());
  }
  // Closing writes the archive's central directory, so `used` is final only after it.
  archive_write_close(writer.get());
  bytes.resize(used);
  return bytes;
}

std::string FilledPng(int width, int height, uint32_t rgba) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // The shifts are 24, 16, 8 and 0, so 0x11223344 is stored as the bytes 11, 22, 33, 44, in the
    // order red, green, blue, alpha.
    for (size_t c = 0; c < 4; ++c) pixels[i + c] = static_cast<uint8_t>(rgba >> (24 - 8 * c));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer this call only works out the size needed; the second one writes the picture.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string png(size, '\0');
  png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
  png.resize(size);
  return png;
}

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND thus
// takes 12 bytes: length 0, four letters and the checksum.
std::string Chunk(std::string_view type, const std::string& data) {
  std::string chunk;
  AppendBigEndian(chunk, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type) + data;
  chunk += body;
  AppendBigEndian(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
  return chunk;
}

}  // namespace

std::string InflatingPng(int side, size_t inflated) {
  // Only the first 33 bytes of this picture are used: 8 of signature and 25 of IHDR, made of
  // length 4, type 4, data 13 and checksum 4.
  const std::string plain = FilledPng(side, side, 0xFF0000FF);
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  const std::vector<Bytef> zeros(size_t{1} << 20, 0);
  std::string compressed;
  std::vector<Bytef> out(size_t{1} << 16);
  // Feeds the zeros in pieces of at most 1 MiB: 2.5 MiB go in as 1, 1 and 0.5, the last with
  // Z_FINISH. An `inflated` of 0 still makes one pass, which finishes the stream.
  for (size_t left = inflated; ;) {
    const size_t piece = std::min(left, zeros.size());
    left -= piece;
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(piece);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means that deflate may hold more, so it is called again until room is
    // left over.
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&stream);
  // The signature and IHDR of a real picture, the bomb as its data.
  return plain.substr(0, 33) + Chunk("IDAT", compressed) + Chunk("IEND", "");
}

}  // namespace quillmark::test
