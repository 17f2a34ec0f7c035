/*
 * Trims one parameter and splits it into an upper-case name and a value; a position out of range
 * reads as empty, so callers may look one past the last.
 */
#include "cli/parameters.h"

#include "platform/text.h"

namespace quillmark {
namespace {

std::string_view TrimmedParameter(const Parameters& parameters, size_t position) {
  if (position >= parameters.size() || position >= kAddressableParameters) return {};
  return Trim(parameters[position]);
}

}  // namespace

std::string OptionName(const Parameters& parameters, size_t position) {
  const std::string_view parameter = TrimmedParameter(parameters, position);
  // Without "=", find gives npos and the whole parameter is the name.
  if (parameter.starts_with("--")) return ToUpper(parameter.substr(0, parameter.find('=')));
  // A short form is not split: "-x=1" gives "-X=1".
  if (parameter.starts_with("-")) return ToUpper(parameter);
  return {};
}

std::string OptionValue(const Parameters& parameters, size_t position) {
  const std::string_view parameter = TrimmedParameter(parameters, position);
  const size_t equals = parameter.find('=');
  if (parameter.starts_with("--") && equals != std::string_view::npos) {
    return std::string(parameter.substr(equals + 1));
  }
  return std::string(parameter);
}

}  // namespace quillmark
