// The string-table block (RT_STRING): sixteen counted UTF-16 entries, no terminators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/DataFormatStatus.h"

// Sixteen entries of at most 259 units plus their counts.
inline constexpr std::size_t StringBlockBufferSize = 8320;

// Block n holds the strings 16(n-1) to 16(n-1)+15.
inline constexpr std::uint16_t StringBlockId(std::uint32_t stringId) { return static_cast<std::uint16_t>(stringId / 16 + 1); }

// Writes into `buffer` the block that holds `text` as entry stringId mod 16 and every other entry of
// `oldBlock` unchanged (or empty when there is none). `size` receives the block's bytes.
// BadStringBlock when the old block's entries run past its end; DoesNotFit when the new block would
// not fit the buffer, which is then left partly written but never overrun.
DataFormatStatus BuildStringBlock(std::span<std::uint8_t> buffer, std::optional<std::span<const std::uint8_t>> oldBlock,
                     std::u16string_view text, std::uint32_t stringId, std::size_t& size);
