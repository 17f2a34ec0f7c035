// How long the folder import of a tree takes: the scan, the checks of each
// file and the 512-bucket map, without converting anything.
// Usage: bench_import_time FOLDER
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/job/input_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_import_time FOLDER\n", stderr);
    return 2;
  }
  quillmark::JobState job;
  quillmark::ResetJobState(job, quillmark::BuildFormatRegistry(), quillmark::Edition{});
  quillmark::ConversionProgress progress;
  quillmark::JobEvents events;
  progress.Reset();
  const auto start = std::chrono::steady_clock::now();
  quillmark::ScanFolderWorker(job.inputs, std::string(argv[1]) + "/", progress, events);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%d files in %.0f ms\n", progress.added,
              std::chrono::duration<double, std::milli>(elapsed).count());
  return 0;
}
