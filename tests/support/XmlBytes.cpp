// Checks on the bytes of saved XML files.
#include "support/XmlBytes.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string WithoutTrailingLineBreak(const std::string& bytes)
{
    std::string result = bytes;
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n')) result.pop_back();
    return result;
}

bool HasWhitespaceBetweenElements(const std::string& bytes)
{
    // Otherwise a line break after the last tag would count as whitespace behind '>'.
    const std::string text = WithoutTrailingLineBreak(bytes);
    // Written as i + 1 because size() - 1 would wrap around for an empty text.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '>' && IsSpace(text[i + 1])) return true;
        if (IsSpace(text[i]) && text[i + 1] == '<') return true;
    }
    return false;
}
