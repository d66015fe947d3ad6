// The run log of an unattended run: UTF-16LE entries, each ended by CR LF.
#pragma once

#include <string>

#include "platform/FailureCause.h"
#include "platform/RunLogFile.h"

namespace cli {

class RunLog {
public:
    RunLog() = default;
    ~RunLog() { Close(); }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Creates "temp" in the program's folder when nothing is there, and the log in it anew.
    // False when there is no log; the run goes on without one.
    bool Open(const std::u16string& programFolder);
    // One entry, written with a single write; ignored when there is no log.
    void Write(const std::u16string& text);
    // The file and the system's reason behind the entry just written, for the watching user only.
    static void WriteCause(const platform::FailureCause& cause);
    // The same, the console shown `consoleText` as it is (ConsoleMessage.h: only its arguments escaped).
    void Write(const std::u16string& text, const std::u16string& consoleText);
    void Close();
    bool IsOpen() const { return handle != 0; }

    // The folder and file the log lives in, beside the program.
    static std::u16string FolderFor(const std::u16string& programFolder);
    static std::u16string PathFor(const std::u16string& programFolder);
    // The bytes of one entry as they stand in the file.
    static std::string EntryBytes(const std::u16string& text);
    // "  cause: <file>: <reason>", the line that follows an entry on the console.
    static std::u16string CauseLine(const platform::FailureCause& cause);

private:
    platform::RunLogHandle handle = 0;
};

} // namespace cli
