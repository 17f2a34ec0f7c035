#pragma once

#include <string>

#include "resources/catalogue.h"

// The program's message boxes, modal to the window in front.
namespace quillmark {

enum class MessageIcon { Warning, Question };

// Titled with the catalogue's "Warning"; a warning icon and OK.
void ShowWarning(const TextCatalogue& catalogue, const std::string& text);
// Titled with the catalogue's "Error"; an error icon and OK.
void ShowError(const TextCatalogue& catalogue, const std::string& text);
// An information icon and OK.
void ShowInfo(const std::string& title, const std::string& text);
// Yes and No; true only for Yes (No or a closed box give false).
bool AskYesNo(const std::string& text, const std::string& title, MessageIcon icon);

}  // namespace quillmark
