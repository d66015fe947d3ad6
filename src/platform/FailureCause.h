// Why the file operation that broke a step failed, kept for the report of that step.
#pragma once

#include <optional>
#include <string>

#include "text/TextId.h"

namespace platform {

struct FailureCause {
    std::u16string path;
    std::u16string systemReason;       // the system's text for its error code; empty with reasonText
    std::optional<TextId> reasonText;  // else one of the program's texts
};

// The latest record replaces an earlier one: the last failure on the way out is the one to name.
// A text of the program's own is the reason where the system has no error for what went wrong.
void RecordFailure(const std::u16string& path, int systemError);
void RecordFailureText(const std::u16string& path, TextId reasonText);
// Why nothing (or, with folderWanted, no folder) can be found at `path`, as a fresh look tells it.
void RecordLookupFailure(const std::u16string& path, bool folderWanted);
void ClearFailure();
// The record, which is then gone.
std::optional<FailureCause> TakeFailure();

// The system's text for an error code (POSIX errno, Windows GetLastError).
std::u16string SystemErrorText(int systemError);

} // namespace platform
