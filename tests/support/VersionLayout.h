// Checks the lengths of a VS_VERSIONINFO resource against the bytes each node really holds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace versionlayout {

// What is wrong with the resource's lengths, one line per fault; empty when every leaf's wLength
// is its header, key, padding and value exactly, every block ends with its last child, and walking
// siblings by their rounded lengths lands on the next node or on the parent's end. Read on its own,
// without the stamper's node reader.
std::vector<std::string> Faults(const std::vector<std::uint8_t>& resource);

// The strings of the first table of the first block, in order; empty when it cannot be read.
std::vector<std::pair<std::u16string, std::u16string>> TableStrings(const std::vector<std::uint8_t>& resource);

} // namespace versionlayout
