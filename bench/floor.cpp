// The floor of a FreeImage-based converter on one core: load each BMP with
// FreeImage and save it as JPEG with Quillmark's default flags, nothing else.
// Usage: bench_floor OUTPUT_FOLDER INPUT.bmp...
#include <FreeImage.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench_floor OUTPUT_FOLDER INPUT.bmp...\n", stderr);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    name = name.substr(name.rfind('/') + 1);
    name = name.substr(0, name.rfind('.')) + ".jpg";
    FIBITMAP* picture = FreeImage_Load(FIF_BMP, argv[i], 0);
    if (!picture || !FreeImage_Save(FIF_JPEG, picture, (folder + name).c_str(), 95 | JPEG_SUBSAMPLING_444)) {
      ++failed;
    }
    if (picture) FreeImage_Unload(picture);
  }
  return failed == 0 ? 0 : 1;
}
