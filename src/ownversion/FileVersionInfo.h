// Reads the version resource of an executable.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ownversion {

// Module handle as the reader takes it; null means the running program.
using ModuleHandle = void*;

class FileVersionInfo {
public:
    FileVersionInfo() { Reset(); }
    virtual ~FileVersionInfo() = default;

    virtual void Reset();
    bool ReadFromFile(const std::u16string& path);
    bool ReadFromModule(ModuleHandle module = nullptr);
    std::u16string GetProductVersion() const { return strings[ProductVersionIndex]; }

    // One pass for `language`, then (with the flag) one on its low 8 bits. `length` is in bytes.
    static bool FindTranslation(const std::uint32_t* translations, std::size_t length, std::uint16_t language,
                                bool primaryLanguage, std::uint32_t& result);

    static constexpr const char16_t* StringNames[12] = {
        u"CompanyName",  u"FileDescription", u"FileVersion", u"InternalName",    u"LegalCopyright", u"OriginalFileName",
        u"ProductName",  u"ProductVersion",  u"Comments",    u"LegalTrademarks", u"PrivateBuild",   u"SpecialBuild"};
    static constexpr int ProductVersionIndex = 7;

    std::array<std::uint32_t, 13> fixedInfo{};   // VS_FIXEDFILEINFO, dwSignature to dwFileDateLS
    std::array<std::u16string, 12> strings;      // in the order of StringNames
};

} // namespace ownversion
