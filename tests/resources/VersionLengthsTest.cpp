// Version resources after stamping hold exact lengths, so that readers which walk the nodes
// strictly by wLength find every string and the VarFileInfo block.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "resources/ResourceStamper.h"
#include "resources/StampResult.h"
#include "formats/VersionQuery.h"
#include "formats/VersionRewrite.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/StampFixture.h"
#include "support/VersionLayout.h"

namespace {

using Strings = std::vector<std::pair<std::u16string, std::u16string>>;

const ResourceKey VersionType = ResourceKey::Id(ResourceTypeVersion);
const ResourceKey VersionName = ResourceKey::Id(VersionResourceId);

std::u16string TemplatePath() { return stampfixture::BuildPath("bin/PackageInstaller.exe"); }

std::vector<std::uint8_t> VersionOf(const std::u16string& file)
{
    return stampfixture::Resource(file, VersionType, VersionName, LanguageEnglishUs).value_or(std::vector<std::uint8_t>{});
}

// Values of 1 to 9 characters; from 7 on they are versions of four numbers.
std::u16string ValueOfLength(std::size_t n) { return std::u16string(u"1.2.3.456").substr(0, n); }

void ExpectTranslationKept(const std::vector<std::uint8_t>& resource)
{
    const std::uint8_t* value = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(QueryVersionValue(resource.data(), resource.size(), u"\\VarFileInfo\\Translation", value, length));
    EXPECT_EQ(length, 4u);
}

} // namespace

TEST(VersionLengths, TheTemplatesOwnResourceIsExact)
{
    // The checker's rules agree with what the resource compiler writes, before any stamp.
    for (const std::u16string& file : {TemplatePath(), stampfixture::TargetPath()}) {
        SCOPED_TRACE(ToUtf8(file));
        const std::vector<std::uint8_t> resource = VersionOf(file);
        ASSERT_FALSE(resource.empty());
        EXPECT_EQ(versionlayout::Faults(resource), std::vector<std::string>{});
        EXPECT_GE(versionlayout::TableStrings(resource).size(), 2u);
    }
}

TEST(VersionLengths, EveryStringOfTheTemplateWithValuesOfEveryLength)
{
    const std::vector<std::uint8_t> original = VersionOf(TemplatePath());
    const Strings strings = versionlayout::TableStrings(original);
    ASSERT_FALSE(strings.empty());
    for (const auto& [key, oldValue] : strings) {
        for (std::size_t n = 1; n <= 9; ++n) {
            const std::u16string value = ValueOfLength(n);
            SCOPED_TRACE(ToUtf8(key) + " = " + ToUtf8(value));
            std::vector<std::uint8_t> result;
            ASSERT_EQ(ReplaceVersionString(original, key, value, result), DataFormatStatus::Ok);
            EXPECT_EQ(versionlayout::Faults(result), std::vector<std::string>{});
            Strings expected = strings;
            for (auto& entry : expected)
                if (entry.first == key) entry.second = value;
            EXPECT_EQ(versionlayout::TableStrings(result), expected);
            ExpectTranslationKept(result);
        }
    }
}

TEST(VersionLengths, TheStringNodeHoldsExactlyItsBytes)
{
    // "ProductVersion" (14 characters): header and key end at 36, already a multiple of 4, so the
    // value starts there and its 12 units end the node at 60. "FileVersion": key ends at 30, pads to 32.
    struct NodeCase {
        std::u16string key, value;
        std::uint16_t length;
    };
    const NodeCase cases[] = {
        {u"ProductVersion", u"2.3.17.4021", 60},
        {u"ProductVersion", u"1.2.3.4", 52},
        {u"FileVersion", u"2.3.17.4021", 56},
        {u"FileVersion", u"1.2.3.4", 48},
    };
    const std::vector<std::uint8_t> original = VersionOf(TemplatePath());
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.key) + " = " + ToUtf8(c.value));
        std::vector<std::uint8_t> result;
        ASSERT_EQ(ReplaceVersionString(original, c.key, c.value, result), DataFormatStatus::Ok);
        const std::uint8_t* value = nullptr;
        std::uint32_t units = 0;
        ASSERT_TRUE(QueryVersionValue(result.data(), result.size(), u"\\StringFileInfo\\040904b0\\" + c.key, value,
                                      units));
        const std::size_t valueOffset = static_cast<std::size_t>(value - result.data());
        const std::size_t keyBytes = 2 * (c.key.size() + 1);
        const std::size_t nodeOffset = valueOffset - ((6 + keyBytes + 3) / 4 * 4);
        EXPECT_EQ(result[nodeOffset] | result[nodeOffset + 1] << 8, c.length);
        EXPECT_EQ(units, c.value.size() + 1);
    }
}

TEST(VersionLengths, TheStampedTemplateStaysExactForEveryLength)
{
    // As the pipeline stamps: ProductVersion, then FileVersion, then the numbers where the text has them.
    for (std::size_t n = 1; n <= 9; ++n) {
        const std::u16string value = ValueOfLength(n);
        SCOPED_TRACE(ToUtf8(value));
        const std::u16string copy =
            platform::JoinPath(testfiles::NewFolder(u"lengths-" + std::u16string(1, char16_t(u'0' + n))), u"t.exe");
        ASSERT_TRUE(platform::CopyFileReplacing(TemplatePath(), copy));
        const ResourceStamper stamper(copy);
        // Texts without four numbers write both strings, then the fixed step refuses them.
        EXPECT_EQ(stamper.StampVersion(value), n >= 7 ? StampOk : StampUpdateFailed);
        const std::vector<std::uint8_t> resource = VersionOf(copy);
        EXPECT_EQ(versionlayout::Faults(resource), std::vector<std::string>{});
        int stamped = 0;
        for (const auto& [key, text] : versionlayout::TableStrings(resource)) {
            if (key != u"ProductVersion" && key != u"FileVersion") continue;
            ++stamped;
            EXPECT_EQ(text, value) << ToUtf8(key);
        }
        EXPECT_EQ(stamped, 2);
        ExpectTranslationKept(resource);
    }
}
