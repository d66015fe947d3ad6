// The run log: where it lies, how an entry is encoded.
#include "cli/RunLog.h"

#include "text/Texts.h"
#include "platform/ConsoleMessage.h"
#include "platform/ControlEscape.h"
#include "platform/FailureCause.h"
#include "platform/Platform.h"

using text::FormatMessageId;
using text::LoadText;
using text::TextId;

namespace cli {

std::u16string RunLog::CauseLine(const platform::FailureCause& cause)
{
    return FormatMessageId(TextId::CauseLine,
                           {cause.path, cause.reasonText ? LoadText(*cause.reasonText) : cause.systemReason});
}

std::u16string RunLog::FolderFor(const std::u16string& programFolder)
{
    return platform::JoinPath(programFolder, LoadText(TextId::TempFolderName));
}

std::u16string RunLog::PathFor(const std::u16string& programFolder)
{
    return platform::JoinPath(FolderFor(programFolder), LoadText(TextId::RunLogFileName));
}

std::string RunLog::EntryBytes(const std::u16string& text)
{
    // Little-endian by hand, whatever the host's byte order; no byte-order mark anywhere.
    // The text as it stands: a lone surrogate (on Linux a path's byte that was not UTF-8) is kept.
    const std::u16string entry = text + u"\r\n";
    std::string bytes;
    bytes.reserve(entry.size() * 2);
    for (const char16_t unit : entry) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

bool RunLog::Open(const std::u16string& programFolder)
{
    Close();
    if (programFolder.empty()) return false;
    const std::u16string folder = FolderFor(programFolder);
    // A file named like the folder counts as present; creating the log in it then fails.
    if (!platform::PathExists(folder) && !platform::CreateFolder(folder)) return false;
    handle = platform::CreateRunLogFile(PathFor(programFolder));
    return handle != 0;
}

void RunLog::Write(const std::u16string& text)
{
    Write(text, platform::EscapeControls(text));
}

void RunLog::Write(const std::u16string& text, const std::u16string& consoleText)
{
    // The file first: the copy on standard error may block or fail, the entry must not be lost.
    if (handle != 0) platform::WriteRunLogFile(handle, EntryBytes(text));
    platform::EchoConsoleText(consoleText);
    // Lines that explain the entry, for the watching user only.
    platform::FlushConsoleLines();
}

void RunLog::WriteCause(const platform::FailureCause& cause)
{
    platform::EchoRunLogEntry(CauseLine(cause));
}

void RunLog::Close()
{
    if (handle != 0) platform::CloseRunLogFile(handle);
    handle = 0;
}

} // namespace cli
