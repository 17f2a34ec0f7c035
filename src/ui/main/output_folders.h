#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/settings.h"

// The recent output folders: one text of folders separated by tabs, most
// recent first, at most `Out Folders Number` of them.
namespace quillmark {

// The non-empty folders among the first `number` fields, spaces trimmed.
std::vector<std::string> RecentOutputFolders(std::string_view recent, int number);

// The text with `folder` in front and the other folders after it, a folder
// of the same name in another letter case dropped, `number` at most. The
// text stays as it is when folder is empty; returns whether it was not.
bool RememberOutputFolder(std::string& recent, const std::string& folder, int number);

// The lists a hand-edited settings file may have made long, cut as they
// are loaded: the recent output folders to `Out Folders Number` (1 to
// 50), the fonts and colours offered in the watermark's lists to
// kLongestPickList entries.
inline constexpr size_t kLongestPickList = 64;
void TrimLoadedLists(Settings& settings);

}  // namespace quillmark
