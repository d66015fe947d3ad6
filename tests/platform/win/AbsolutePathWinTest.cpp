// Windows resolves relative paths itself, drive-relative forms included.
#include <gtest/gtest.h>

#include "platform/AbsolutePath.h"
#include "platform/Utf.h"

#include <windows.h>

using namespace platform;

namespace {

// Builds the expected results from the current directory and compares them with what AbsolutePath
// returns; an empty path stays empty.
TEST(AbsolutePathWin, RelativePathsGetTheCurrentFolderInFront)
{
    wchar_t current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    ASSERT_GT(length, 0u);
    std::u16string cwd = FromWide(std::wstring(current, length));
    if (cwd.back() != u'\\') cwd += u'\\';
    struct Case {
        std::u16string path, expected;
    };
    // Forward slashes come back as backslashes. A path with a leading backslash takes only the
    // drive, the first two characters of the current folder.
    const Case cases[] = {
        {u"", u""},
        {u"C:\\abs\\demo.qpk", u"C:\\abs\\demo.qpk"},
        {u"rel\\demo.qpk", cwd + u"rel\\demo.qpk"},
        {u".\\rel\\demo.qpk", cwd + u"rel\\demo.qpk"},
        {u"rel/demo.qpk", cwd + u"rel\\demo.qpk"},
        {u"\\root\\demo.qpk", cwd.substr(0, 2) + u"\\root\\demo.qpk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        EXPECT_EQ(platform::AbsolutePath(c.path), c.expected);
    }
}

} // namespace
