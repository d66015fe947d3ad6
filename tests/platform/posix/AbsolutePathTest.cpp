// Paths made absolute against the working folder, as stored settings need them.
#include <gtest/gtest.h>

#include "platform/AbsolutePath.h"
#include "platform/Utf.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

// Builds the expected results from the real working folder and compares them with what
// AbsolutePath returns. Absolute and empty paths come back as they are.
TEST(AbsolutePath, RelativePathsGetTheWorkingFolderInFront)
{
    // Given a null buffer, getcwd allocates one with malloc, so it has to be released with free.
    std::unique_ptr<char, decltype(&free)> current(getcwd(nullptr, 0), &free);
    ASSERT_TRUE(current);
    const std::u16string cwd = FromUtf8(current.get());
    // The root already ends in a slash; adding another would expect "//demo.qpk".
    const std::u16string base = cwd == u"/" ? cwd : cwd + u"/";
    struct Case {
        std::u16string path, expected;
    };
    // Leading "." steps and the slashes after them are dropped: ".//./demo.qpk" leaves just
    // "demo.qpk".
    const Case cases[] = {
        {u"", u""},
        {u"/abs/demo.qpk", u"/abs/demo.qpk"},
        {u"/", u"/"},
        {u"rel/demo.qpk", base + u"rel/demo.qpk"},
        {u"demo.qpk", base + u"demo.qpk"},
        {u"./rel/demo.qpk", base + u"rel/demo.qpk"},
        {u".//./demo.qpk", base + u"demo.qpk"},
        {u"../up/demo.qpk", base + u"../up/demo.qpk"},  // not folded: a link may lie on the way
        {u".", cwd},
        {u"./", cwd},
        {u"-dash", base + u"-dash"},
        {u"\u00e4/b", base + u"\u00e4/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        EXPECT_EQ(platform::AbsolutePath(c.path), c.expected);
    }
}

} // namespace
