// The largest package a generated installer can carry.
#pragma once

#include <cstdint>

// With one byte more, the template, its resources and the package no longer make an image that
// Windows loads: the installer would be written and then fail to start.
inline constexpr std::uint64_t LargestPackageSize = 2147481448;
