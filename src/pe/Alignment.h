// Rounding offsets and sizes up to the units the formats align to.
#pragma once

#include <cstddef>
#include <cstdint>

// `unit` must not be 0.
constexpr std::uint64_t AlignUp(std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit * unit; }

// The DWORD alignment of version nodes and icon directories.
constexpr std::size_t Align4(std::size_t value) { return (value + 3) & ~std::size_t{3}; }
