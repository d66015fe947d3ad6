// UTF-8 and UTF-16 conversion at the host boundary.
#include <gtest/gtest.h>

#include "platform/Utf.h"

using namespace platform;

// Checks two pairs of conversions. ToUtf8 and FromUtf8 are for text and put U+FFFD in place of
// what is broken; PathFromNative and PathToNative are for file names and carry invalid bytes
// through unchanged as lone surrogates.
TEST(Utf, RoundTripsEveryPlane)
{
    const std::u16string text = u"a\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(ToUtf8(text), "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(Utf, BrokenInputBecomesReplacementCharacters)
{
    EXPECT_EQ(FromUtf8("a\xff" "b"), u"a\uFFFDb");
    // A cut sequence gives one replacement for both bytes, while the overlong form below gives one
    // for each byte.
    EXPECT_EQ(FromUtf8("\xe4\xb8"), u"\uFFFD");
    EXPECT_EQ(FromUtf8("\xc0\xaf"), u"\uFFFD\uFFFD");  // overlong
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(Utf, PathBytesSurviveTheRoundTrip)
{
    const struct {
        const char* label;
        std::string bytes;
        // An invalid byte is kept as 0xDC00 plus its value, so 0xE9 becomes 0xDCE9.
        std::u16string text;
    } cases[] = {
        {"valid UTF-8 stays text", "caf\xc3\xa9/\xf0\x9f\x98\x80", u"caf\u00e9/\U0001F600"},
        {"a Latin-1 byte", "caf\xe9.qpk", u"caf\xdce9.qpk"},
        {"a cut sequence, then ASCII", "\xe4\xb8" "a", u"\xdce4\xdcb8" u"a"},
        {"an overlong slash", "\xc0\xaf", u"\xdcc0\xdcaf"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
        {"a real U+FFFD is no stray byte", "\xef\xbf\xbd", u"\uFFFD"},
        {"every high byte", "\x80\xff", u"\xdc80\xdcff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PathFromNative(c.bytes), c.text);
        EXPECT_EQ(PathToNative(PathFromNative(c.bytes)), c.bytes);
    }
    // Only escaped bytes go back as bytes; other lone surrogates cannot be on the disk.
    EXPECT_EQ(PathToNative(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
    // One below 0xDC80, the lowest escape: bytes under 0x80 are ASCII and are never escaped.
    EXPECT_EQ(PathToNative(std::u16string(1, char16_t(0xDC7F))), "\xef\xbf\xbd");
    // Plain text keeps the replacement character.
    EXPECT_EQ(ToUtf8(PathFromNative("caf\xe9")), "caf\xef\xbf\xbd");
}
