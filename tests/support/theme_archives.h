#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Theme archives and PNG pictures made by the tests.
namespace quillmark::test {

using ArchiveEntries = std::vector<std::pair<std::string, std::string>>;  // name, content

// The bytes of a ZIP archive holding the entries in order.
std::string ZipArchive(const ArchiveEntries& entries);

// A PNG picture of width x height pixels, all of one colour (0xRRGGBBAA).
std::string FilledPng(int width, int height, uint32_t rgba);

// A PNG of side x side pixels whose picture data inflate to `inflated`
// bytes of zeros, far more than its rows need.
std::string InflatingPng(int side, size_t inflated);

}  // namespace quillmark::test
