#pragma once

#include <array>
#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text catalogue: every visible text, found by a group and a key.
namespace quillmark {

inline constexpr std::string_view kNoStringError = "%NO_STRING_ERROR%";

struct CataloguePair {
  std::string_view first;  // a key, or "_GROUP_" / "_END_"
  std::string_view second;
};

// The built-in English table.
std::span<const CataloguePair> BuiltInTexts();

class TextCatalogue {
 public:
  TextCatalogue() = default;
  TextCatalogue(TextCatalogue&& other) noexcept;

  // The text of the key in the group, both found without regard to case,
  // or kNoStringError. Safe to call from several threads.
  std::string Lookup(std::string_view group, std::string_view key) const;

 private:
  friend TextCatalogue LoadTextCatalogue(const std::string& languageFile);

  struct Group {
    std::u16string name;  // upper case
    int first = 0;
    int last = -1;
    std::array<int, 256> firstIndex{};  // by first character code; 0 when none
  };

  void Build(std::span<const CataloguePair> table);
  void SortAndIndex(Group& group);
  void ApplyLanguageFile(const std::string& path);
  int FindGroup(const std::u16string& name) const;

  std::vector<std::u16string> keys_{u""};  // upper case; entry 0 unused
  std::vector<std::string> texts_{""};
  std::vector<Group> groups_{Group{}};  // group 0 matches nothing
  mutable std::atomic<int> cachedGroup_{0};
};

// Builds the catalogue from the built-in table; a language file in INI form,
// when given and readable, replaces texts by group and key.
TextCatalogue LoadTextCatalogue(const std::string& languageFile = {});

// The text, or "%NO_STRING_ERROR%" when the group or key is unknown.
std::string LookupText(const TextCatalogue& catalogue, std::string_view group, std::string_view key);

}  // namespace quillmark
