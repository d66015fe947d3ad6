// Format statuses in test messages by their text rather than as raw bytes.
#pragma once

#include <ostream>

#include "pe/FormatStatus.h"

inline void PrintTo(FormatStatus status, std::ostream* out) { *out << FormatStatusText(status); }
inline std::ostream& operator<<(std::ostream& out, FormatStatus status) { return out << FormatStatusText(status); }
