// The mode a file gets that replaces another: the old bits only from a file of our own, never the
// write bits of a file someone else planted where we write.
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "platform/FileMove.h"
#include "platform/Utf.h"
#include "support/ScratchFolder.h"

#include <sys/stat.h>
#include <unistd.h>

using platform::ToUtf8;

namespace {

// Checks which permission bits a file inherits from the one it replaces. ReplacementMode gives the
// decision, and CopyPermissions and CopyIntoPlace are then expected to apply the same one. Files
// of another owner are made by handing them to this user id, which needs root, so those tests are
// skipped otherwise. The umask is set for each of them, since the default mode depends on it.
constexpr uid_t Nobody = 65534;

struct Stat {
    mode_t mode = 0;
    uid_t owner = 0;
};

// Uses lstat, so a link would be described itself and not its target. The mask keeps the set-id
// bits, so one that slipped through would fail the comparison. A failed call gives zeros.
Stat StatOf(const std::u16string& path)
{
    struct stat info {};
    if (lstat(ToUtf8(path).c_str(), &info) != 0) return {};
    return {static_cast<mode_t>(info.st_mode & 07777), info.st_uid};
}

// Sets the umask for a scope. It belongs to the whole process, so the destructor puts the old one
// back even when an ASSERT leaves the test early.
struct Umask {
    explicit Umask(mode_t mask) : previous(umask(mask)) {}
    ~Umask() { umask(previous); }
    mode_t previous;
};

struct ModeCase {
    const char* name;
    mode_t mode;
    bool ours;
    long expected;   // with the umask 022
};

// An own file keeps its permission bits whatever the umask says, so 0666 stays 0666. For another's
// file the old bits do not count: the default is 0666 without 022, which is 0644.
const ModeCase ModeCases[] = {
    {"own private file", 0600, true, 0600},
    {"own group-readable file", 0640, true, 0640},
    {"own read-only file", 0444, true, 0444},
    {"own world-writable file", 0666, true, 0666},
    {"own file, set-user id dropped", 04755, true, 0755},
    {"another's world-writable file", 0666, false, 0644},
    {"another's group-writable file", 0660, false, 0644},
    {"another's private file", 0600, false, 0644},
};

TEST(ReplacementMode, OldBitsOnlyFromOurOwnFile)
{
    if (geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root";
    const Umask mask(022);
    for (const ModeCase& entry : ModeCases) {
        SCOPED_TRACE(entry.name);
        ScratchFolder scratch;
        const std::u16string existing = scratch.Write(u"app.exe", "old");
        // chmod ignores the umask, so the file gets exactly the listed bits, which creating it
        // would not ensure.
        ASSERT_EQ(chmod(ToUtf8(existing).c_str(), entry.mode), 0);
        if (!entry.ours) {
            ASSERT_EQ(chown(ToUtf8(existing).c_str(), Nobody, Nobody), 0);
        }
        EXPECT_EQ(platform::ReplacementMode(existing), entry.expected);

        const std::u16string copy = scratch.Write(u"copy", "new");
        ASSERT_TRUE(platform::CopyPermissions(existing, copy));
        EXPECT_EQ(StatOf(copy).mode, static_cast<mode_t>(entry.expected));

        // The installer put over the planted file: ours, with no write for anyone else.
        const std::u16string source = scratch.Write(u"source", "installer");
        // Comes last because it replaces the file the two checks above take their mode from.
        ASSERT_TRUE(platform::CopyIntoPlace(source, existing, nullptr));
        EXPECT_EQ(ScratchFolder::Read(existing), "installer");
        EXPECT_EQ(StatOf(existing).mode, static_cast<mode_t>(entry.expected));
        // The owner shows that a new file took the name; writing into the planted one would have
        // left it with its owner.
        EXPECT_EQ(StatOf(existing).owner, geteuid());
    }
}

TEST(ReplacementMode, DefaultFollowsTheUmask)
{
    if (geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root";
    const Umask mask(077);
    ScratchFolder scratch;
    const std::u16string existing = scratch.Write(u"app.exe", "old");
    ASSERT_EQ(chmod(ToUtf8(existing).c_str(), 0666), 0);
    ASSERT_EQ(chown(ToUtf8(existing).c_str(), Nobody, Nobody), 0);
    // 0666 without 077 leaves 0600, so the default is worked out from the umask and is not a fixed
    // 0644.
    EXPECT_EQ(platform::ReplacementMode(existing), 0600);
}

TEST(ReplacementMode, NothingFromALinkOrAMissingFile)
{
    ScratchFolder scratch;
    const std::u16string file = scratch.Write(u"file", "x");
    const std::u16string link = scratch.File(u"link");
    ASSERT_EQ(symlink(ToUtf8(file).c_str(), ToUtf8(link).c_str()), 0);
    // The link leads to a regular file of our own, yet gives -1, the answer for no mode to take
    // over: links are not followed.
    EXPECT_EQ(platform::ReplacementMode(link), -1);
    EXPECT_EQ(platform::ReplacementMode(scratch.File(u"missing")), -1);
    EXPECT_EQ(platform::ReplacementMode(scratch.Path()), -1);
}

} // namespace
