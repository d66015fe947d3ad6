// Base checks that need a process of their own on this host.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../CollectingMode.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"

using text::TextId;
using platform::ToUtf8;
using settings::SourceFile;
using settings::TargetFile;

namespace {

// The marker is machine-wide; a network namespace of our own keeps other test runs out of it.
TEST(GeneratorBaseProcess, SecondInstanceReportsOnce)
{
    EXPECT_EXIT(
        {
            if (unshare(CLONE_NEWNET) != 0) std::_Exit(3);
            const std::string problems = SecondInstanceProblems();
            if (!problems.empty()) {
                std::fputs(problems.c_str(), stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Prepare fails when the run's own folder cannot be made in the temporary folder: 608 names that folder.
// The process caches its temporary folder on first use, so the case runs in a fresh copy of this test
// program whose TMPDIR lies below a plain file.
TEST(GeneratorBaseProcess, PrepareFailureNamesTheTemporaryFolder)
{
    if (std::getenv("PACKWRIGHT_PREPARE_CHILD")) {
        CollectingMode mode;
        mode.settings.Set(SourceFile, u"/p/demo.qpk");
        mode.settings.Set(TargetFile, u"demo.exe");
        EXPECT_EQ(mode.Generate(), -1);
        const std::u16string temp = platform::FromUtf8(std::getenv("TMPDIR"));
        EXPECT_EQ(mode.reports, (std::vector<CollectingMode::Report>{
                                    {false, TextId::WriteFailedMessage, true, temp,
                                     text::FormatMessageId(TextId::WriteFailedMessage, {temp})}}));
        return;
    }
    const std::u16string folder = testfiles::NewFolder(u"prepare");
    const std::u16string blocker = platform::JoinPath(folder, u"file");
    ASSERT_TRUE(testfiles::Write(blocker, "x"));
    const std::u16string output = platform::JoinPath(folder, u"child.txt");
    const std::string command = "PACKWRIGHT_PREPARE_CHILD=1 TMPDIR='" + ToUtf8(blocker) + "/tmp' '" +
                                ToUtf8(platform::ExecutablePath()) +
                                "' --gtest_filter=GeneratorBaseProcess.PrepareFailureNamesTheTemporaryFolder >'" +
                                ToUtf8(output) + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string log = testfiles::Read(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

} // namespace
