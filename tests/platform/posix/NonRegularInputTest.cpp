// Opening inputs that are not regular files, and reads of a file that shrinks meanwhile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "support/ScratchFolder.h"

using namespace platform;
using text::TextId;

namespace {

// Turns a stored failure cause into one comparable string, then uses it to check how InputFile
// refuses FIFOs, devices, folders and missing names, and how it reports a file that shrinks after
// opening. A cause holds either a reason from the system or the id of one of the program's own
// texts; ids are written as "#" and a number, so the two kinds stay apart. The last test also
// follows a cause from the source file into the copy being written.
std::u16string ReasonOf(const platform::MaybeCause& cause)
{
    if (!cause) return u"<none>";
    if (!cause->reasonText) return cause->systemReason;
    return u"#" + FromUtf8(std::to_string(static_cast<int>(*cause->reasonText)));
}

} // namespace

TEST(NonRegularInput, EveryKindThatIsNoRegularFileFailsAtOnce)
{
    const ScratchFolder scratch;
    const std::u16string fifo = scratch.File(u"f.qpk");
    ASSERT_EQ(mkfifo(PathToNative(fifo).c_str(), 0600), 0);
    const std::u16string notRegular = u"#" + FromUtf8(std::to_string(static_cast<int>(TextId::NotRegularFileReason)));
    // The program's own reason is used where the open itself would succeed; the others expect the
    // system's error text. A name of 300 characters is over the usual limit of 255 bytes.
    const struct {
        const char* label;
        std::u16string path;
        std::u16string reason;
    } cases[] = {
        {"a FIFO without a writer", fifo, notRegular},
        {"a device", u"/dev/null", notRegular},
        {"a folder", scratch.Path(), FromUtf8(strerror(EISDIR))},
        {"nothing", scratch.File(u"none"), FromUtf8(strerror(ENOENT))},
        {"a name too long", scratch.File(std::u16string(300, u'n')), FromUtf8(strerror(ENAMETOOLONG))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new object for each row, so no cause is carried over from the row before.
        platform::InputFile file;
        EXPECT_FALSE(file.Open(c.path));   // a blocking open would hang the test here
        EXPECT_EQ(ReasonOf(file.Cause()), c.reason);
    }
}

TEST(NonRegularInput, AFileThatShrinksWhileReadIsNamed)
{
    const ScratchFolder scratch;
    const std::u16string path = scratch.Write(u"p.qpk", std::string(8192, 'x'));
    platform::InputFile file;
    ASSERT_TRUE(file.Open(path));
    // Cuts the file through its path while it stays open. The open handle refers to the same file,
    // so later reads meet the new end at 100.
    ASSERT_EQ(truncate(PathToNative(path).c_str(), 100), 0);
    const std::u16string shrank = u"#" + FromUtf8(std::to_string(static_cast<int>(TextId::FileShrankReason)));

    char buffer[512];
    // Offset 4096 was inside the 8192 bytes present at opening but is now past the end.
    EXPECT_FALSE(file.ReadAt(4096, buffer, sizeof buffer));
    EXPECT_EQ(ReasonOf(file.Cause()), shrank);

    // The copy that streams the file into another names the source, not the copy.
    platform::OutputFile copy;
    ASSERT_TRUE(copy.Create(scratch.File(u"copy"), platform::Durability::Scratch));
    // Size has to give the length found at opening, 8192, for this range to run past the 100 bytes
    // left.
    EXPECT_FALSE(copy.CopyFrom(file, 0, file.Size()));
    const auto& cause = copy.Cause();
    ASSERT_TRUE(cause);
    EXPECT_EQ(cause->path, path);
    EXPECT_EQ(cause->reasonText, TextId::FileShrankReason);
}
