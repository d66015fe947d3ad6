// The cause a failed file operation keeps with its result, and the line that shows it.
#include <gtest/gtest.h>

#include "cli/RunLog.h"
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "support/ScratchFolder.h"

using namespace platform;
using text::TextId;
using cli::RunLog;

TEST(FailureCause, TheLineNamesTheFileAndTheReason)
{
    EXPECT_EQ(RunLog::CauseLine(platform::TextFailure(u"b", TextId::NotRegularFileReason)),
              u"  cause: b: Not a regular file");
}

TEST(FailureCause, EachFileKeepsItsOwnCause)
{
    const ScratchFolder scratch;
    const std::u16string& folder = scratch.Path();
    const std::u16string missing = scratch.File(u"missing.qpk");
    platform::InputFile file;
    EXPECT_FALSE(file.Open(missing));
    ASSERT_TRUE(file.Cause());
    EXPECT_EQ(file.Cause()->path, missing);
    EXPECT_FALSE(file.Cause()->systemReason.empty());
    EXPECT_FALSE(file.Cause()->reasonText);

    // A later failure of another file leaves this one's cause as it is.
    platform::InputFile other;
    EXPECT_FALSE(other.Open(folder));
    ASSERT_TRUE(other.Cause());
    EXPECT_EQ(other.Cause()->path, folder);
    EXPECT_EQ(file.Cause()->path, missing);

    // A successful open or create starts without one.
    EXPECT_TRUE(file.Open(scratch.Write(u"real.qpk", "bytes")));
    EXPECT_FALSE(file.Cause());
    const std::u16string unmakeable = platform::JoinPath(missing, u"x");
    platform::OutputFile out;
    EXPECT_FALSE(out.Create(unmakeable));
    ASSERT_TRUE(out.Cause());
    EXPECT_EQ(out.Cause()->path, unmakeable);
    EXPECT_TRUE(out.Create(scratch.File(u"made")));
    EXPECT_FALSE(out.Cause());
}

TEST(FailureCause, TheLogHoldsTheTextAsItStands)
{
    // Lone surrogates (on Linux a stray byte of a path) are written unchanged, like real pairs.
    struct Case {
        const char* label;
        std::u16string text;
        std::string units;  // little-endian, before the CR LF
    };
    const Case cases[] = {
        {"stray byte of a path", u"a\xdce9", std::string("a\0\xe9\xdc", 4)},
        {"lone high surrogate, then text", u"\xd83d" u"b", std::string("\x3d\xd8" "b\0", 4)},
        {"high surrogate last", u"\xdbff", std::string("\xff\xdb", 2)},
        {"low before high", u"\xde00\xd83d", std::string("\x00\xde\x3d\xd8", 4)},
        {"real pair", u"\U0001F600", std::string("\x3d\xd8\x00\xde", 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLog::EntryBytes(c.text), c.units + std::string("\r\0\n\0", 4)) << c.label;
}
