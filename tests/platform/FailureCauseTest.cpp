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

TEST(FailureCause, TheLogKeepsToValidUtf16)
{
    // A stray byte of a path reads as U+FFFD in the file; a real pair stays.
    const std::string bytes = RunLog::EntryBytes(u"a\xdce9" u"\U0001F600");
    EXPECT_EQ(bytes, std::string("a\0\xfd\xff\x3d\xd8\x00\xde\r\0\n\0", 12));
}
