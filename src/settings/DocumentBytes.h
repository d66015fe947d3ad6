// Checks of a settings document's raw bytes, made before either XML engine sees them: the engines
// let a few malformed documents through, and take quadratic time over some others.
#pragma once

#include <cstdint>
#include <string_view>

namespace settings {

// The largest settings file read at all. A real one is a few KB; the largest that validation
// can accept, some 60 KB.
constexpr std::uint64_t MaxDocumentBytes = 1 << 20;
// The most attributes one element may have; the format needs about ten.
constexpr int MaxAttributes = 64;

// False when the bytes are surely no acceptable document: a NUL character anywhere, a UTF-16
// document of an odd number of bytes, or an element with more than MaxAttributes attributes.
// Linear in the size, and true for every well-formed document within the limits.
bool PassesByteChecks(std::string_view bytes);

} // namespace settings
