// Whole-file reads and writes of raw bytes.
#pragma once

#include <string>

namespace platform {

// Creates the file or truncates an existing one and writes the bytes; false when the file
// cannot be opened for writing or a write fails.
bool WriteFileBytes(const std::u16string& path, const std::string& bytes);

// The whole content of a file; false when it cannot be opened or read.
bool ReadFileBytes(const std::u16string& path, std::string& bytes);

} // namespace platform
