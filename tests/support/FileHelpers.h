// Small file helpers for tests: paths as the program's UTF-16 texts.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Platform.h"

namespace testfiles {

inline std::filesystem::path Native(const std::u16string& path) { return std::filesystem::path(path); }

// Whole file as bytes; empty when it cannot be read.
std::string Read(const std::u16string& path);
bool Write(const std::u16string& path, const std::string& bytes);

// A new empty folder under the run's temporary folder.
std::u16string NewFolder(const std::u16string& name);

// Replaces every '|' with the host's path separator, so one table serves both hosts.
std::u16string Sep(std::u16string path);

} // namespace testfiles
