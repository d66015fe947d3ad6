// How FileVersionInfo fills itself from a version buffer, shared by its host-specific parts.
#pragma once

#include <cstdint>
#include <span>

namespace ownversion {

class FileVersionInfo;

// The translation entry the strings are read from, for the user's language; false when the buffer
// has no translation entry.
bool ChooseTranslation(std::span<const std::uint8_t> translationBytes, std::uint16_t userLanguage,
                       std::uint32_t& chosen);

// Fills the fixed information and the twelve strings from a VS_VERSIONINFO buffer; what the buffer
// lacks stays zero or empty.
void FillFromVersionBuffer(FileVersionInfo& info, std::span<const std::uint8_t> buffer, std::uint16_t userLanguage);

} // namespace ownversion
