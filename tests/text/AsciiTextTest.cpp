// The ASCII helpers: numbers read the way each caller needs, case folding and hex digits.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "text/AsciiText.h"

using namespace text;

// Runs the ASCII helpers over small tables and single calls, mostly at the edges of their ranges.
// The two decimal readers differ on purpose: LeadingDecimal takes the number a text starts with
// and clamps it to the range of int, while StrictDecimal accepts a whole text of digits or
// nothing.
TEST(AsciiText, LeadingDecimalReadsLikeTheCLibrary)
{
    struct Case {
        std::u16string text;
        int value;
    };
    const Case cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u"42", 42},
        {u" \t\n\v\f\r42", 42},
        {u"+7", 7},
        {u"-7", -7},
        {u"- 7", 0},
        {u"12x34", 12},
        {u"3.9", 3},
        {u"2147483647", INT_MAX},
        {u"2147483648", INT_MAX},
        {u"99999999999999999999", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-99999999999999999999", INT_MIN},
        {u"\u00A012", 0},   // only the C white space is skipped
        {u"\uFF11", 0},      // a full-width digit is no digit
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingDecimal(c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

// The limit itself is allowed: 65535 passes and 65536 does not. It applies to the value, not the
// digit count, so 00065535 passes too. With the largest limit, 4294967296 has to be refused rather
// than wrap to 0.
TEST(AsciiText, StrictDecimalTakesDigitsOnlyUpToTheLimit)
{
    struct Case {
        std::u16string text;
        std::uint32_t max;
        // An empty optional keeps a refused text apart from a valid 0.
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        {u"", 65535, std::nullopt},
        {u"0", 65535, 0},
        {u"00065535", 65535, 65535},
        {u"65536", 65535, std::nullopt},
        {u"99999999999999999999999", 65535, std::nullopt},
        {u"65536x", 65535, std::nullopt},
        {u"12 ", 65535, std::nullopt},
        {u"+1", 65535, std::nullopt},
        {u"-1", 65535, std::nullopt},
        {u"4294967295", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {u"4294967296", 0xFFFFFFFFu, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrictDecimal(c.text, c.max), c.value) << std::string(c.text.begin(), c.text.end());
}

TEST(AsciiText, CaseFoldingStopsAtAscii)
{
    EXPECT_TRUE(EqualIgnoringAsciiCase(u"StringFileInfo", u"STRINGFILEINFO"));
    EXPECT_TRUE(EqualIgnoringAsciiCase(u"", u""));
    EXPECT_FALSE(EqualIgnoringAsciiCase(u"ProductVersion", u"ProductVersio"));
    EXPECT_FALSE(EqualIgnoringAsciiCase(u"\u00E9", u"\u00C9"));   // é and É
    // @ and ` are 0x40 and 0x60, and [ and { are 0x5B and 0x7B. Like A and a they differ only in
    // bit 0x20, so folding by that bit without a letter check would make them equal.
    EXPECT_FALSE(EqualIgnoringAsciiCase(u"@", u"`"));             // the neighbours of A and a
    EXPECT_FALSE(EqualIgnoringAsciiCase(u"[", u"{"));
    EXPECT_EQ(AsciiUpper(u'z'), u'Z');
    EXPECT_EQ(AsciiUpper(u'{'), u'{');
    EXPECT_EQ(AsciiUpper(u'\u00E9'), u'\u00E9');
}

TEST(AsciiText, HexDigitsHighestFirst)
{
    std::u16string table = u"\\";
    // The digit count pads with zeros, and the last argument selects capital letters; the calls
    // below without it give small ones.
    AppendHex(table, 0x0409, 4, true);
    AppendHex(table, 0x04B0, 4, true);
    EXPECT_EQ(table, u"\\040904B0");
    std::string lower;
    AppendHex(lower, 0xABCDEF, 6);
    AppendHex(lower, 0x1F, 2);
    AppendHex(lower, 0x12345, 4);   // only the low digits asked for
    EXPECT_EQ(lower, "abcdef1f2345");
    EXPECT_EQ(HexBytes(std::vector<std::uint8_t>{0x00, 0x0F, 0xA5, 0xFF}), "000fa5ff");
    EXPECT_EQ(HexBytes({}), "");
}
