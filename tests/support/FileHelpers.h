// Small file helpers for tests: paths as the program's UTF-16 texts.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "platform/Utf.h"

namespace testfiles {

// The bytes the program itself would pass to the system, also for a name that is no UTF-8.
inline std::filesystem::path Native(const std::u16string& path)
{
#ifdef _WIN32
    return std::filesystem::path(ToWide(path));
#else
    return std::filesystem::path(PathToNative(path));
#endif
}

// Whole file as bytes; empty when it cannot be read.
std::string Read(const std::u16string& path);
bool Write(const std::u16string& path, const std::string& bytes);

// A new empty folder under the run's temporary folder.
std::u16string NewFolder(const std::u16string& name);

// Replaces every '|' with the host's path separator, so one table serves both hosts.
std::u16string Sep(std::u16string path);

} // namespace testfiles
