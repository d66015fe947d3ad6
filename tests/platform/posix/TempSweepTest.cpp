// The sweep of private temporary folders: a dead run's folder goes, a living run's stays.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "platform/Utf.h"

using namespace platform;

namespace fs = std::filesystem;

// Run only by the test below, in a process of its own: makes its folder, then waits to be killed.
TEST(TempSweep, HolderOfAFolder)
{
    const char* fd = std::getenv("PW_SWEEP_HOLDER_FD");
    if (!fd) return;   // only the holder started by the test below does anything
    const std::string folder = ToUtf8(platform::TempFolder());
    if (folder.empty()) _exit(1);
    std::ofstream(folder + "work.exe") << "partial";
    (void)!write(std::atoi(fd), "x", 1);
    pause();
    _exit(0);
}

TEST(TempSweep, OnlyTheFoldersOfRunsThatAreGoneAreRemoved)
{
    const fs::path base = fs::temp_directory_path() / ("pw-sweep-" + std::to_string(std::random_device{}()));
    fs::create_directories(base);
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", base.c_str(), 1);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A fresh process, since this one may have made its own folder already.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("PW_SWEEP_HOLDER_FD", std::to_string(ready[1]).c_str(), 1);
        execl("/proc/self/exe", "packwright_tests", "--gtest_filter=TempSweep.HolderOfAFolder", nullptr);
        _exit(127);
    }
    char flag = 0;
    ASSERT_EQ(read(ready[0], &flag, 1), 1);
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(base)) made.push_back(entry.path());
    EXPECT_EQ(made.size(), 2u);   // the folder and its lock file

    platform::SweepDeadTempFolders();
    for (const fs::path& path : made) EXPECT_TRUE(fs::exists(path)) << path;

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    platform::SweepDeadTempFolders();
    EXPECT_TRUE(fs::is_empty(base));

    if (previous) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    close(ready[0]);
    close(ready[1]);
    std::error_code ignored;
    fs::remove_all(base, ignored);
}
