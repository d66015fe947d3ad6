// The byte checks before a settings document reaches an engine: what they refuse, and that they
// refuse no well-formed document within the limits, whatever its markup holds.
#include <gtest/gtest.h>

#include "settings/DocumentBytes.h"

#include <string>

using settings::MaxAttributes;
using settings::PassesByteChecks;

namespace {

// `count` attributes of distinct names, each with the value.
std::string Attributes(int count, const std::string& value = "v")
{
    // Each attribute begins with a space, so the result can follow a tag name or a quoted value
    // directly: Attributes(2) gives ` a0="v" a1="v"`. The running number keeps the names distinct,
    // as a well-formed element requires.
    std::string out;
    for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"" + value + "\"";
    return out;
}

// Widens each character to two bytes by adding a zero byte, which is right for ASCII input only:
// "<" becomes 3C 00, or 00 3C when bigEndian is set. No byte-order mark is written; the cases that
// want one put it in front.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string out;
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

TEST(DocumentBytes, RefusesOnlyWhatNoAcceptableDocumentHolds)
{
    // The two documents differ by a single attribute, so together they pin the limit from both
    // sides.
    const std::string full = "<a" + Attributes(MaxAttributes) + "/>";
    const std::string over = "<a" + Attributes(MaxAttributes + 1) + "/>";
    using namespace std::string_literals;
    // The literals with a NUL inside need the s suffix, since a plain literal would end at its
    // first NUL and the case would test nothing. Where other attributes stand beside the generated
    // ones, the counts are adjusted: b and c plus MaxAttributes - 2 is exactly the limit, b plus
    // MaxAttributes is one over.
    const struct {
        const char* label;
        std::string bytes;
        bool passes;
    } cases[] = {
        {"empty", "", true},
        {"one byte", "<", true},
        {"as many attributes as allowed", full, true},
        {"one attribute more", over, false},
        {"the limit on each of two elements", "<r" + Attributes(MaxAttributes) + ">" + full + "</r>", true},
        {"spaces around '='", "<a" + std::string(MaxAttributes + 1, ' ') + "b = \"1\"/>", true},
        {"'=' and '>' in double-quoted values", "<a" + Attributes(MaxAttributes, "x=>y='") + "/>", true},
        {"'=' and '>' in single-quoted values", "<a b='=>\"=' c='1'" + Attributes(MaxAttributes - 2) + "/>", true},
        {"'>' in a value before one attribute too many", "<a b=\">\"" + Attributes(MaxAttributes) + "/>", false},
        {"'=' in text", "<a>" + std::string(1000, '=') + "</a>", true},
        {"'=' and a tag in a comment", "<a><!-- <b " + Attributes(100) + "> --></a>", true},
        {"'=' and a tag in CDATA", "<a><![CDATA[<b " + Attributes(100) + ">]]></a>", true},
        {"'=' in a processing instruction", "<?pi" + Attributes(100) + "?><a/>", true},
        {"an unclosed value", "<a b=\"" + Attributes(100), true},
        {"a NUL after the document element", "<a/>\0"s, false},
        {"a NUL after a byte-order mark", "\xEF\xBB\xBF<a/>\0<b/>"s, false},
        {"UTF-16 LE with a mark", "\xFF\xFE" + Utf16("<a/>", false), true},
        {"UTF-16 BE without a mark", Utf16("<a/>", true), true},
        {"UTF-16 with an odd byte", "\xFF\xFE" + Utf16("<a/>", false) + "\n", false},
        {"UTF-16 with a NUL character", "\xFE\xFF" + Utf16("<a/>", true) + "\0\0"s, false},
        {"UTF-16 LE with one attribute too many", Utf16(over, false), false},
        {"UTF-16 BE with as many as allowed", "\xFE\xFF" + Utf16(full, true), true},
    };
    // EXPECT lets the remaining cases run after a failure, and the label tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(PassesByteChecks(c.bytes), c.passes) << c.label;
}

} // namespace
