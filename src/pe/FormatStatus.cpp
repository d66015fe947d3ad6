// The fixed text of each PE format status.
#include "pe/FormatStatus.h"

// Turns a status into a constant phrase through one switch.
const char* FormatStatusText(FormatStatus status)
{
    // No default label, so a compiler can warn when a new enumerator lacks its text.
    switch (status) {
    case FormatStatus::Ok: return "is read without error";
    case FormatStatus::NotOpened: return "cannot be opened";
    case FormatStatus::NotAnImage: return "is not a PE image";
    case FormatStatus::BadHeaders: return "has malformed headers";
    case FormatStatus::BadResources: return "has a malformed resource directory";
    case FormatStatus::LayoutRefused: return "cannot be rewritten without moving what must stay in place";
    case FormatStatus::WriteFailed: return "cannot be written";
    case FormatStatus::TooLarge: return "has a size beyond 32 bits";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "cannot be read";
}
