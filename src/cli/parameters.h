#pragma once

#include <string>
#include <vector>

// The command-line parameters (argv[1] onwards) and how an option's name and
// value are read from one of them.
namespace quillmark {

using Parameters = std::vector<std::string>;

// Positions are held in a signed 8-bit value by the option reader, so only
// the first 128 parameters can be addressed; later ones are not read.
inline constexpr size_t kAddressableParameters = 128;

// "--name=value" gives "--NAME"; "-x" gives "-X"; anything else is empty.
std::string OptionName(const Parameters& parameters, size_t position);
// The part after the first "=" of a "--" option, else the whole trimmed
// parameter; empty beyond the last parameter.
std::string OptionValue(const Parameters& parameters, size_t position);

}  // namespace quillmark
