// packwright --help and --version: answered on stdout before any run starts, and only alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "text/Texts.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "support/CommandRun.h"
#include "support/FileHelpers.h"

namespace {

using testrun::CommandRun;
using testrun::RunCommand;
using testrun::ShellQuoted;

// A copy of the program alone in `folder`; returns its path.
std::string ProgramIn(const std::u16string& folder)
{
    // copy_file does not create folders, so the target folder must exist first; one caller passes
    // a path several levels deep.
    std::filesystem::create_directories(testfiles::Native(folder));
    const std::u16string program = platform::JoinPath(folder, u"packwright");
    // The help text names paths that depend on where the program lies, so each test runs its own
    // copy from a folder it controls.
    std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/bin/packwright", testfiles::Native(program));
    return ToUtf8(program);
}

// Paths are taken relative to the folder and subfolders are walked too, so a log left by a run
// would appear as "temp" and "temp/VexaInstallGen.log".
std::set<std::string> Entries(const std::u16string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testfiles::Native(folder)))
        names.insert(entry.path().lexically_relative(testfiles::Native(folder)).string());
    return names;
}

} // namespace

// Starts the real program through the shell and looks at its exit code, both output streams and
// the files it leaves behind.
TEST(InformationSwitches, HelpAndVersionAloneAnswerOnStandardOutput)
{
    const std::u16string folder = testfiles::NewFolder(u"info-switches");
    const std::string program = ProgramIn(folder);
    const std::string here = ToUtf8(folder);

    const CommandRun version = RunCommand(ShellQuoted(program) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "packwright " TEST_PROGRAM_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const CommandRun help = RunCommand(ShellQuoted(program) + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix: 0 if the text begins this way, npos otherwise.
    EXPECT_EQ(help.out.rfind("Usage: packwright -File <package.qpk>", 0), 0u) << help.out;
    // Fragments are looked for one by one, so the wording between them may change. The line break
    // before the exit codes 1 and 2 ties each to the start of a line.
    for (const char* expected :
         {"  -File <package.qpk>", "  -TargetDir <folder>", "default: the package's folder", "  -Installer <name.exe>",
          "  -Version <a.b.c.d>", "default: 1.0.0.0", "  -Display <name>", "  -Icon <file.ico>",
          "  -Settings <file.xml>", "  -Force", "default: off", "Exit codes:\n  0  ", "\n  1  ", "\n  2  ",
          "$XDG_STATE_HOME/packwright", "~/.local/state/packwright"})
        EXPECT_NE(help.out.find(expected), std::string::npos) << expected;
    // A copy in a folder of ours keeps its state beside itself.
    EXPECT_NE(help.out.find("    " + here + "/GenSettings.xml\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("    " + here + "/temp/VexaInstallGen.log\n"), std::string::npos) << help.out;

    // No log, no lock, no settings: the run never started.
    EXPECT_EQ(Entries(folder), std::set<std::string>{"packwright"});
}

// With the copy under usr/lib/packwright the help is expected to name the user's state folder, not
// the folder of the program as in the test above.
TEST(InformationSwitches, AnInstalledCopyNamesTheUsersStateFolder)
{
    const std::u16string root = testfiles::NewFolder(u"info-installed");
    const std::string program = ProgramIn(platform::JoinPath(root, u"usr/lib/packwright"));
    const std::string home = ToUtf8(platform::JoinPath(root, u"home"));
    std::filesystem::create_directories(home);
    // XDG_STATE_HOME may be set where the tests run and would take precedence over HOME, as the
    // second half shows, so it is removed for this command.
    const std::string env = "env -u XDG_STATE_HOME HOME=" + ShellQuoted(home) + " ";
    const CommandRun help = RunCommand(env + ShellQuoted(program) + " --help");
    EXPECT_EQ(help.exitCode, 0);
    const std::string state = home + "/.local/state/packwright";
    EXPECT_NE(help.out.find("    " + state + "/GenSettings.xml\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("    " + state + "/temp/VexaInstallGen.log\n"), std::string::npos) << help.out;

    // HOME is left as it is here. The expected path is the XDG folder plus "packwright", without
    // the ".local/state" that is added below HOME.
    const std::string xdg = ToUtf8(platform::JoinPath(root, u"xdg"));
    std::filesystem::create_directories(xdg);
    const CommandRun withXdg = RunCommand("XDG_STATE_HOME=" + ShellQuoted(xdg) + " " + ShellQuoted(program) + " --help");
    EXPECT_NE(withXdg.out.find("    " + xdg + "/packwright/GenSettings.xml\n"), std::string::npos) << withXdg.out;
}

// Beside another argument, or in another spelling, the switches are not answered: stdout stays
// empty, the exit code is 1 and the usage text goes to the run log. "--HELP" and "-help" show that
// both case and the double dash count.
TEST(InformationSwitches, NotAloneTheyAreAMalformedCommandLine)
{
    // The run log then holds the usage text exactly as the message table has it.
    const std::string usageEntry = ToUtf8(LoadText(TextId::UsageMessage)) + "\r\n";
    // The five runs share this folder. Each starts the log anew, so the exact comparison also
    // fails if an earlier run's entry is still there.
    const std::u16string folder = testfiles::NewFolder(u"info-not-alone");
    const std::string program = ProgramIn(folder);
    for (const char* arguments : {"--help -Force", "-File x.qpk --version", "--version --help", "--HELP", "-help"}) {
        SCOPED_TRACE(arguments);
        const CommandRun run = RunCommand(ShellQuoted(program) + " " + arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        const std::string log = testfiles::Read(platform::JoinPath(folder, u"temp/VexaInstallGen.log"));
        std::string utf8;
        // The log holds two bytes per unit, low byte first, and this keeps the low one. That gives
        // the right text only while the usage text is plain ASCII; a character beyond it would
        // lose its high byte.
        for (std::size_t at = 0; at + 1 < log.size(); at += 2) utf8 += log[at];
        EXPECT_EQ(utf8, usageEntry);
    }
}
