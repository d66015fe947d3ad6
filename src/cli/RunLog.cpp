// The run log: where it lies, how an entry is encoded.
#include "cli/RunLog.h"

#include "app/Texts.h"
#include "platform/Platform.h"

namespace {

constexpr int LogFolderTextId = 517;
constexpr int LogFileTextId = 523;

} // namespace

std::u16string RunLog::FolderFor(const std::u16string& programFolder)
{
    return platform::JoinPath(programFolder, LoadText(LogFolderTextId));
}

std::u16string RunLog::PathFor(const std::u16string& programFolder)
{
    return platform::JoinPath(FolderFor(programFolder), LoadText(LogFileTextId));
}

std::string RunLog::EntryBytes(const std::u16string& text)
{
    // Little-endian by hand, whatever the host's byte order; no byte-order mark anywhere.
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
    platform::EchoRunLogEntry(text);
    if (handle != 0) platform::WriteRunLogFile(handle, EntryBytes(text));
}

void RunLog::Close()
{
    if (handle != 0) platform::CloseRunLogFile(handle);
    handle = 0;
}
