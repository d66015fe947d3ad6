// Format statuses in test messages by their text rather than as raw bytes.
#pragma once

#include <ostream>

#include "pe/FormatStatus.h"
#include "formats/DataFormatStatus.h"

inline void PrintTo(FormatStatus status, std::ostream* out) { *out << FormatStatusText(status); }
inline std::ostream& operator<<(std::ostream& out, FormatStatus status) { return out << FormatStatusText(status); }
inline void PrintTo(DataFormatStatus status, std::ostream* out) { *out << DataFormatStatusText(status); }
inline std::ostream& operator<<(std::ostream& out, DataFormatStatus status) { return out << DataFormatStatusText(status); }
