// Format statuses in test messages by their text rather than as raw bytes.
#pragma once

#include <ostream>

#include "pe/FormatStatus.h"
#include "formats/DataFormatStatus.h"

inline void PrintTo(pe::FormatStatus status, std::ostream* out) { *out << pe::FormatStatusText(status); }
inline std::ostream& operator<<(std::ostream& out, pe::FormatStatus status) { return out << pe::FormatStatusText(status); }
inline void PrintTo(formats::DataFormatStatus status, std::ostream* out) { *out << formats::DataFormatStatusText(status); }
inline std::ostream& operator<<(std::ostream& out, formats::DataFormatStatus status) { return out << formats::DataFormatStatusText(status); }
