// The run log's file: created anew, held for exclusive writing, readable by others.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// 0 is no file.
using RunLogHandle = std::intptr_t;

// Creates the file, replacing an existing one. Gives 0 when another process holds it open for
// writing; that process's file is then left as it is.
RunLogHandle CreateRunLogFile(const std::u16string& path);
// One write of all the bytes; failures are the caller's to ignore.
bool WriteRunLogFile(RunLogHandle handle, const std::string& bytes);
void CloseRunLogFile(RunLogHandle handle);

// Shows one entry to a watching user where the program has a console (POSIX: one UTF-8 line on
// standard error); on Windows only in the console twin (platform/win/RunLogEcho.h).
void EchoRunLogEntry(const std::u16string& text);

} // namespace platform
