#pragma once

#include <sys/stat.h>

#include "platform/file_status.h"

// The status of a file from what stat() told of it: for the POSIX files of
// the platform layer alone.
namespace quillmark {

inline FileStatus StatusFromStat(const struct stat& info) {
  using Kind = FileStatus::Kind;
  const Kind kind = S_ISREG(info.st_mode)   ? Kind::File
                    : S_ISDIR(info.st_mode) ? Kind::Folder
                    : S_ISLNK(info.st_mode) ? Kind::Link
                                            : Kind::Other;
  return {kind, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          static_cast<uint64_t>(info.st_size),
          static_cast<FileTime>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace quillmark
