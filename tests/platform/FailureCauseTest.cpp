// The record of the latest failure, and the line that shows it.
#include <gtest/gtest.h>

#include "cli/RunLog.h"
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "support/ScratchFolder.h"

TEST(FailureCause, TheLatestRecordIsTakenOnce)
{
    platform::ClearFailure();
    EXPECT_FALSE(platform::TakeFailure());
    platform::RecordFailureText(u"a", TextId::FileShrankReason);
    platform::RecordFailureText(u"b", TextId::NotRegularFileReason);
    const auto cause = platform::TakeFailure();
    ASSERT_TRUE(cause);
    EXPECT_EQ(RunLog::CauseLine(*cause), u"  cause: b: Not a regular file");
    EXPECT_FALSE(platform::TakeFailure());
}

TEST(FailureCause, AFailedOpenNamesTheFileAndTheReason)
{
    const ScratchFolder scratch;
    const std::u16string& folder = scratch.Path();
    const std::u16string missing = scratch.File(u"missing.qpk");
    platform::ClearFailure();
    platform::InputFile file;
    EXPECT_FALSE(file.Open(missing));
    auto cause = platform::TakeFailure();
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->path, missing);
    EXPECT_FALSE(cause->systemReason.empty());
    EXPECT_FALSE(cause->reasonText);

    // A folder opens nowhere; a successful open records nothing.
    EXPECT_FALSE(file.Open(folder));
    cause = platform::TakeFailure();
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->path, folder);
    EXPECT_TRUE(file.Open(scratch.Write(u"real.qpk", "bytes")));
    EXPECT_FALSE(platform::TakeFailure());
}

TEST(FailureCause, TheLogKeepsToValidUtf16)
{
    // A stray byte of a path reads as U+FFFD in the file; a real pair stays.
    const std::string bytes = RunLog::EntryBytes(u"a\xdce9" u"\U0001F600");
    EXPECT_EQ(bytes, std::string("a\0\xfd\xff\x3d\xd8\x00\xde\r\0\n\0", 12));
}
