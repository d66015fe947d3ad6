#include "Texts.h"

namespace {

constexpr LANGID EnglishUs = 0x0409;
// The languages the generator stamps, in its order.
constexpr LANGID StampedLanguages[] = {0x0409, 0x0407, 0x0C0A, 0x040C, 0x0410, 0x0411, 0x0804};

// One entry of a string-table block in exactly this language; false when the block or the
// entry is missing or empty. The block is walked within its size, whatever it holds.
bool FindStringIn(UINT id, LANGID language, std::wstring& text)
{
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceExW(self, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(self, found);
    const auto* units = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!units) return false;
    const std::size_t count = SizeofResource(self, found) / sizeof(WCHAR);
    std::size_t pos = 0;
    for (UINT slot = 0; slot < id % 16; ++slot) {
        if (pos >= count) return false;
        pos += 1 + units[pos];
    }
    if (pos >= count || units[pos] == 0 || units[pos] > count - pos - 1) return false;
    text.assign(units + pos + 1, units[pos]);
    return true;
}

}  // namespace

std::wstring LoadText(UINT id)
{
    const LANGID user = GetUserDefaultUILanguage();
    std::wstring text;
    if (FindStringIn(id, user, text)) return text;
    for (LANGID language : StampedLanguages) {
        if (PRIMARYLANGID(language) == PRIMARYLANGID(user) && FindStringIn(id, language, text)) return text;
    }
    FindStringIn(id, EnglishUs, text);
    return text;
}

std::wstring Fill(std::wstring_view text, std::initializer_list<std::wstring_view> arguments)
{
    // One pass over the text only, so a marker inside an argument (a display name "%2") stays text.
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t index = i + 1 < text.size() ? std::size_t(text[i + 1] - L'1') : arguments.size();
        if (text[i] == L'%' && index < arguments.size()) {
            out += arguments.begin()[index];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
