#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_file.h"

// The system's side of file batches: temporary files of the program's own
// names, held by their writer from the moment they are made until they
// have their final names. For the platform layer alone.
namespace quillmark {

inline constexpr intptr_t kNoFile = -1;

// A temporary file's name: the prefix and random letters.
std::string TemporaryName();
// Whether the name has the very form of TemporaryName's: a user's own file
// that starts the same (".quillmark-notes.txt") is no temporary file.
bool IsTemporaryName(std::string_view name);

// A new temporary file in the folder (ending in its separator), held;
// kNoFile when none can be made. `path` gets its path.
intptr_t CreateHeldTemporary(const std::string& folder, std::string& path);
// Gives the held temporary file a new name in `folder`, its own kind of
// name; false (and it stays where it was) when it cannot.
bool MoveHeldTemporary(const std::string& folder, std::string& path, intptr_t file);
// Removes the temporary file and lets it go.
void DiscardTemporary(const std::string& path, intptr_t file);
bool WriteAllTo(intptr_t file, std::string_view bytes);
// The disk starts writing those bytes of a large file now, while the next
// files are made; nothing for a small one, or where the system has no
// such call.
void StartWriting(intptr_t file, uint64_t fileSize, uint64_t offset = 0, uint64_t length = 0);
// Brings the file's data to the disk.
bool SettleFile(intptr_t file);
// Brings the files of a batch to the disk, on up to `threads` threads.
bool FlushFiles(const std::vector<intptr_t>& files, const std::vector<std::string>& paths, unsigned threads);
// Whether a file written at `path` may replace what stands there: not a
// file its owner could not write.
bool MayReplace(const std::string& path);
// Removes the folder's temporary files that no writer holds.
void SweepTemporaries(const std::string& folder);
// The file open for writing at its end, made when missing, never through
// a link; kNoFile when it cannot be.
intptr_t OpenAppending(const std::string& path);

// Gives temporary files their final names, one after the other on one
// thread. A file that is replaced lends the new one what the system
// carries over; one its owner could not write is not replaced.
class Placer {
 public:
  bool Place(const std::string& temporary, const std::string& path, intptr_t file);

 private:
  bool replacing_ = false;  // the last name was found taken
};

}  // namespace quillmark
