// What the terminal mirror of a log entry shows for control characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/ControlEscape.h"
#include "platform/Utf.h"

using namespace platform;

namespace {

// Runs a table of UTF-16 strings through EscapeControls and compares each result with the text a
// reader should see. The rows cover ASCII and C1 controls, direction marks and line separators,
// and also the characters that must pass through unchanged. Both sides are turned into UTF-8 for
// the comparison.
struct EscapeCase {
    const char* label;
    // A string object rather than a pointer, so a row can hold a NUL: that row passes its length,
    // 4, for a, NUL, b and BEL.
    std::u16string text;
    std::u16string shown;
};

TEST(ControlEscape, ControlsBecomeVisibleAndEverythingElseStays)
{
    // The neighbours row pins the edges of the escaped ranges: U+061B and U+061D stay although
    // U+061C between them is escaped, and U+2065 and U+206A enclose the isolates U+2066 to U+2069.
    const EscapeCase cases[] = {
        {"plain", u"Successfully generated \"/o/demo.exe\".", u"Successfully generated \"/o/demo.exe\"."},
        {"forged line", u"/p/x\nWarning: y.qpk", u"/p/x\\nWarning: y.qpk"},
        {"carriage return", u"a\rb\r\n", u"a\\rb\\r\\n"},
        {"cursor escape", u"\x1b[2K\x1b[1A", u"\\x1b[2K\\x1b[1A"},
        {"nul and bell", std::u16string(u"a\0b\a", 4), u"a\\x00b\\x07"},
        {"delete", u"a\x7f", u"a\\x7f"},
        {"C1 control sequence introducer", u"\u009b31m", u"\\u009b31m"},
        {"next line", u"a\u0085b", u"a\\u0085b"},
        {"tab stays", u"characters:\n\t\\/:*?", u"characters:\\n\t\\/:*?"},
        {"beyond ASCII stays", u"\u00e9\u20ac\U0001F600", u"\u00e9\u20ac\U0001F600"},
        {"raw C1 byte of a path", u"a\xdc9b[2J\xdce9", u"a\\x9b[2J\xdce9"},
        {"right-to-left override", u"/o/\u202eexe.qpk", u"/o/\\u202eexe.qpk"},
        {"embeddings and overrides", u"\u202a\u202b\u202c\u202d", u"\\u202a\\u202b\\u202c\\u202d"},
        {"isolates", u"\u2066\u2067\u2068\u2069", u"\\u2066\\u2067\\u2068\\u2069"},
        {"marks", u"\u061c\u200e\u200f", u"\\u061c\\u200e\\u200f"},
        {"line and paragraph separators", u"a\u2028b\u2029c", u"a\\u2028b\\u2029c"},
        {"neighbours of the controls stay", u"\u061b\u061d\u200d\u2010\u2027\u202f\u2065\u206a",
         u"\u061b\u061d\u200d\u2010\u2027\u202f\u2065\u206a"},
        {"empty", u"", u""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ToUtf8(platform::EscapeControls(c.text)), ToUtf8(c.shown));
    }
}

} // namespace
