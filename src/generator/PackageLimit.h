// The largest package a generated installer can carry.
#pragma once

#include <cstdint>

namespace generator {

// 2 GiB less 16 MiB. The whole image must stay below 2 GiB to load and read back its resources;
// the template's code and its other resources (names in seven languages, icons) take the rest,
// with room for long names and a larger template.
inline constexpr std::uint64_t LargestPackageSize = 2130706432;

} // namespace generator
