// Why a file operation failed, carried with the result of the step it broke.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "text/TextId.h"

namespace platform {

struct FailureCause {
    std::u16string path;
    std::u16string systemReason;       // the system's text for its error code, or one of the program's
                                       // texts filled in with values; empty with reasonText
    std::optional<text::TextId> reasonText;  // else one of the program's texts
    bool operator==(const FailureCause&) const = default;
};

// No cause: the step succeeded, or failed on something that is no file operation.
using MaybeCause = std::optional<FailureCause>;

FailureCause SystemFailure(const std::u16string& path, int systemError);
// A text of the program's own is the reason where the system has no error for what went wrong.
FailureCause TextFailure(const std::u16string& path, text::TextId reasonText);
// The same with the text's %s filled in, as a reason of the program's own that names values.
FailureCause TextFailure(const std::u16string& path, text::TextId reasonText,
                         std::initializer_list<std::u16string> values);
// Why nothing (or, with folderWanted, no folder) can be found at `path`, as a fresh look tells it;
// none when the look finds what was wanted.
MaybeCause LookupFailure(const std::u16string& path, bool folderWanted);

// Sets `*out` when the caller asked for the cause.
inline void Tell(MaybeCause* out, const MaybeCause& cause)
{
    if (out) *out = cause;
}

// The system's text for an error code (POSIX errno, Windows GetLastError).
std::u16string SystemErrorText(int systemError);

} // namespace platform
