// POSIX stand-ins: private temp folder, crash-safe single-instance marker.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/Utf.h"

using namespace platform;

// Checks what holds on POSIX hosts only: the temp folder is open to its owner alone, the root
// survives path splitting, and an instance marker vanishes with its process. The marker test forks
// a child that takes the marker, and a pipe keeps the two processes in step.
TEST(PosixPlatform, TempFolderIsPrivateToTheRun)
{
    const std::string folder = ToUtf8(platform::TempFolder());
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(folder.find("packwright-"), std::string::npos);
}

TEST(PosixPlatform, RootStaysWhenRemovingTheLastComponent)
{
    EXPECT_EQ(platform::RemoveFileSpec(u"/demo.qpk"), u"/");
    EXPECT_EQ(platform::RemoveFileSpec(u"/p/demo.qpk"), u"/p");
}

TEST(PosixPlatform, MarkerOfAKilledProcessIsReleased)
{
    const std::u16string name = u"Global\\PackwrightCrashTest";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool exists = false;
        platform::CreateInstanceMarker(name, exists);
        const char flag = exists ? 'x' : 'o';
        (void)!write(ready[1], &flag, 1);
        // Keeps the child alive with the marker held; it never closes the handle itself.
        pause();
        _exit(0);
    }
    char flag = 0;
    // Blocks until the child has made its attempt, so the check below cannot run too early.
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    EXPECT_EQ(flag, 'o');

    bool exists = false;
    // Closed at once, so that the child is again the only holder when it is killed.
    platform::CloseInstanceMarker(platform::CreateInstanceMarker(name, exists));
    EXPECT_TRUE(exists);

    kill(child, SIGKILL);
    // kill only sends the signal; waiting ensures the child is gone before the next attempt.
    waitpid(child, nullptr, 0);
    const platform::InstanceHandle handle = platform::CreateInstanceMarker(name, exists);
    EXPECT_FALSE(exists);
    platform::CloseInstanceMarker(handle);
    close(ready[0]);
    close(ready[1]);
}
