// Conversions between the program's UTF-16 texts and the host's encodings.
#pragma once

#include <string>

namespace platform {

std::string ToUtf8(const std::u16string& text);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string FromUtf8(const std::string& text);

// A POSIX path is a byte string: each byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC80 to U+DCFF and goes back to that byte, so any path survives the round trip.
std::u16string PathFromNative(const std::string& bytes);
std::string PathToNative(const std::u16string& path);

#ifdef _WIN32
inline std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string FromWide(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
#endif

} // namespace platform
