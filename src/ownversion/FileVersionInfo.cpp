// Reading the fixed information and the strings of a file's version resource.
#include "ownversion/FileVersionInfo.h"

#include <vector>

#include "platform/UserLanguage.h"
#include "pe/ByteReader.h"
#include "formats/VersionQuery.h"
#include "ownversion/VersionInfoReading.h"
#include "text/AsciiText.h"

namespace {

// Thirteen 32-bit fields of 4 bytes each, the same number as fixedInfo holds.
constexpr std::size_t FixedInfoBytes = 52;
constexpr std::uint16_t LanguageNeutral = 0;
constexpr std::uint16_t LanguageEnglish = 9;

std::u16string TablePrefix(std::uint32_t translation)
{
    // The low word, the language, comes first and the high word, the code page, second: 0x04B00409
    // gives "\StringFileInfo\040904B0\".
    std::u16string prefix = u"\\StringFileInfo\\";
    AppendHex(prefix, translation & 0xFFFFu, 4, true);
    AppendHex(prefix, translation >> 16, 4, true);
    return prefix + u"\\";
}

// A text value up to its terminator, never past the value's stored length or the buffer.
std::u16string TextValue(std::span<const std::uint8_t> buffer, const std::uint8_t* value, std::uint32_t units)
{
    std::u16string text;
    // `value` points into `buffer`, so the reader is given just the bytes from there to the
    // buffer's end; a stored length that reaches further ends the loop by a failed read.
    ByteReader reader(value, static_cast<std::size_t>(buffer.data() + buffer.size() - value));
    std::uint16_t unit = 0;
    for (std::size_t i = 0; i < units && reader.ReadU16(unit) && unit != 0; ++i) text.push_back(static_cast<char16_t>(unit));
    return text;
}

} // namespace

void FileVersionInfo::Reset()
{
    // Both Read methods clear the object before filling it, so a failed read leaves it empty and
    // not with an earlier file's values.
    fixedInfo.fill(0);
    for (std::u16string& text : strings) text.clear();
}

bool FileVersionInfo::ReadFromFile(const std::u16string& path)
{
    Reset();
    std::vector<std::uint8_t> buffer;
    if (GetVersionInfoSize(path) == 0 || !GetVersionInfo(path, buffer)) return false;
    FillFromVersionBuffer(*this, buffer, platform::UserDefaultLanguage());
    return true;
}

bool FileVersionInfo::FindTranslation(const std::uint32_t* translations, std::size_t length, std::uint16_t language,
                                      bool primaryLanguage, std::uint32_t& result)
{
    // Bytes become whole entries: 10 bytes give 2, and a null pointer gives none.
    const std::size_t count = translations ? length / sizeof(std::uint32_t) : 0;
    // The whole list is searched for the exact language first, so an exact entry wins over a
    // related one that stands before it.
    for (std::size_t i = 0; i < count; ++i)
        if ((translations[i] & 0xFFFFu) == language) {
            result = translations[i];
            return true;
        }
    // With the flag, a search for 0x0C0C can settle for 0x040C, as both end in 0C. `result` stays
    // untouched when nothing matches.
    if (!primaryLanguage) return false;
    // Eight bits, not the ten of a Windows primary language id.
    for (std::size_t i = 0; i < count; ++i)
        if ((translations[i] & 0xFFu) == (language & 0xFFu)) {
            result = translations[i];
            return true;
        }
    return false;
}

bool ChooseTranslation(std::span<const std::uint8_t> translationBytes, std::uint16_t userLanguage,
                       std::uint32_t& chosen)
{
    std::vector<std::uint32_t> entries;
    ByteReader reader(translationBytes.data(), translationBytes.size());
    // The failed read at the end stops the loop, and a tail shorter than 4 bytes is dropped.
    for (std::uint32_t entry = 0; reader.ReadU32(entry);) entries.push_back(entry);
    if (entries.empty()) return false;
    const std::size_t length = entries.size() * sizeof(std::uint32_t);
    // From best to worst: the user's exact language, a relative of it, neutral, then English,
    // where 9 also finds 0x0409 by its low byte. Failing these, the first entry serves.
    if (FileVersionInfo::FindTranslation(entries.data(), length, userLanguage, false, chosen) ||
        FileVersionInfo::FindTranslation(entries.data(), length, userLanguage, true, chosen) ||
        FileVersionInfo::FindTranslation(entries.data(), length, LanguageNeutral, true, chosen) ||
        FileVersionInfo::FindTranslation(entries.data(), length, LanguageEnglish, true, chosen))
        return true;
    chosen = entries.front();
    return true;
}

void FillFromVersionBuffer(FileVersionInfo& info, std::span<const std::uint8_t> buffer, std::uint16_t userLanguage)
{
    const std::uint8_t* value = nullptr;
    std::uint32_t length = 0;
    // A block of another length is passed over whole, leaving fixedInfo as the caller's Reset made
    // it.
    if (QueryVersionValue(buffer.data(), buffer.size(), u"\\", value, length) && length == FixedInfoBytes) {
        ByteReader fixed(value, FixedInfoBytes);
        for (std::uint32_t& field : info.fixedInfo) fixed.ReadU32(field);
    }

    // Returning here keeps the fixed information already read; only the strings stay empty.
    if (!QueryVersionValue(buffer.data(), buffer.size(), u"\\VarFileInfo\\Translation", value, length)) return;
    std::uint32_t translation = 0;
    if (!ChooseTranslation({value, length}, userLanguage, translation)) return;
    const std::u16string prefix = TablePrefix(translation);
    // For these text values `length` counts UTF-16 units, not bytes as above. A missing string is
    // skipped and the rest are still read.
    for (std::size_t i = 0; i < info.strings.size(); ++i)
        if (QueryVersionValue(buffer.data(), buffer.size(), prefix + FileVersionInfo::StringNames[i], value, length))
            info.strings[i] = TextValue(buffer, value, length);
}
