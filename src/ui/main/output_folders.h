#pragma once

#include <string>
#include <string_view>
#include <vector>

// The recent output folders: one text of folders separated by tabs, most
// recent first, at most `Out Folders Number` of them.
namespace quillmark {

// The non-empty folders among the first `number` fields, spaces trimmed.
std::vector<std::string> RecentOutputFolders(std::string_view recent, int number);

// The text with `folder` in front and the other folders after it, a folder
// of the same name in another letter case dropped, `number` at most. The
// text stays as it is when folder is empty; returns whether it was not.
bool RememberOutputFolder(std::string& recent, const std::string& folder, int number);

}  // namespace quillmark
