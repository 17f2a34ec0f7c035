// The floor of any BMP-to-JPEG converter on one core: each 24-bit BMP is read
// with one read into a buffer that serves every file, its rows go straight
// to libjpeg-turbo (quality 95, 4:4:4) and the JPEG is written with one
// write. No checks, no edits, no temporary files.
// With --safe, each JPEG is written as a run must write it (a new temporary
// file beside its target, locked; the stat of the file it replaces; the
// rename), without the flush: what those promises alone cost.
// Usage: bench_encode_floor [--safe] OUTPUT_FOLDER INPUT.bmp...
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

uint32_t U32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Encodes a bottom-up 24-bit BMP held in `file`; false when it is none.
bool Encode(const std::vector<unsigned char>& file, size_t size, jpeg_compress_struct& jpeg,
            unsigned char*& output, unsigned long& outputSize) {
  if (size < 54 || file[0] != 'B' || file[1] != 'M') return false;
  const uint32_t offset = U32(&file[10]);
  const auto width = static_cast<int32_t>(U32(&file[18]));
  const auto height = static_cast<int32_t>(U32(&file[22]));
  if (file[28] != 24 || width <= 0 || height <= 0) return false;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (offset + stride * static_cast<size_t>(height) > size) return false;
  jpeg_mem_dest(&jpeg, &output, &outputSize);
  jpeg.image_width = static_cast<JDIMENSION>(width);
  jpeg.image_height = static_cast<JDIMENSION>(height);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 95, TRUE);
  for (int c = 0; c < 3; ++c) jpeg.comp_info[c].h_samp_factor = jpeg.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&jpeg, TRUE);
  while (jpeg.next_scanline < jpeg.image_height) {
    const size_t row = static_cast<size_t>(height) - 1 - jpeg.next_scanline;
    JSAMPROW rows[] = {const_cast<unsigned char*>(&file[offset + row * stride])};
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  return true;
}

bool WriteOutput(const std::string& path, const unsigned char* bytes, unsigned long size, bool safe) {
  const std::string temporary = path.substr(0, path.rfind('/') + 1) + ".floor-" + path.substr(path.rfind('/') + 1);
  const int out = safe ? open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666)
                       : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return false;
  bool written = write(out, bytes, size) == static_cast<ssize_t>(size);
  if (safe) {
    struct stat replaced {};
    written = flock(out, LOCK_EX | LOCK_NB) == 0 && written;
    stat(path.c_str(), &replaced);
    written = rename(temporary.c_str(), path.c_str()) == 0 && written;
  }
  close(out);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const bool safe = argc > 1 && std::strcmp(argv[1], "--safe") == 0;
  if (safe) --argc, ++argv;
  if (argc < 3) {
    std::fputs("usage: bench_encode_floor [--safe] OUTPUT_FOLDER INPUT.bmp...\n", stderr);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  std::vector<unsigned char> file;
  // The JPEG goes into a buffer that also serves every file; libjpeg makes
  // a larger one only for a file that does not fit.
  std::vector<unsigned char> buffer;
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    name = name.substr(name.rfind('/') + 1);
    name = name.substr(0, name.rfind('.')) + ".jpg";
    const int in = open(argv[i], O_RDONLY);
    struct stat info {};
    if (in < 0 || fstat(in, &info) != 0) {
      ++failed;
      continue;
    }
    const auto size = static_cast<size_t>(info.st_size);
    if (file.size() < size) file.resize(size);
    if (buffer.size() < size) buffer.resize(size);
    const bool read = ::read(in, file.data(), size) == static_cast<ssize_t>(size);
    close(in);
    unsigned char* output = buffer.data();
    unsigned long outputSize = buffer.size();
    if (!read || !Encode(file, size, jpeg, output, outputSize)) {
      ++failed;
      continue;
    }
    if (!WriteOutput(folder + name, output, outputSize, safe)) ++failed;
    if (output != buffer.data()) std::free(output);
  }
  jpeg_destroy_compress(&jpeg);
  return failed == 0 ? 0 : 1;
}
