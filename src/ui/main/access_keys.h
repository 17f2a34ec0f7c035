#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace quillmark {

// The texts of one menu (or of the menu bar) as the toolkit reads them, each
// with an access key marked by "&", as GTK menus have them: the first letter
// of a word of the text that no text before it took, else its first letter
// not taken; none when every letter is. Keys are unique within the menu;
// an "&" of the text itself shows as itself.
std::vector<wxString> WithAccessKeys(const std::vector<std::string>& texts);

}  // namespace quillmark
