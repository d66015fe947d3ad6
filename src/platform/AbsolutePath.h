// A path as the working folder of this process makes it absolute.
#pragma once

#include <string>

namespace platform {

// The path resolved against the current working folder (Windows: also against the current folder
// of its drive); an absolute or empty path comes back as it is, and so does any path when the
// working folder cannot be had.
std::u16string AbsolutePath(const std::u16string& path);

} // namespace platform
