// pwinspect's command line as a Linux tool has it, and the JSON object it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"
#include "platform/Utf.h"
#include "pe/PeFormat.h"
#include "support/CommandRun.h"
#include "support/StampFixture.h"
#include "support/VersionSample.h"

using platform::ToUtf8;
using pe::ResourceKey;

namespace {

using testrun::CommandRun;
using testrun::RunCommand;
using testrun::ShellQuoted;

// Runs the built pwinspect as a shell command and checks its exit code, both output streams and
// the JSON it prints. Inspect quotes only the program's path and appends the arguments as given,
// so callers can pass several at once but must quote file names themselves. The first test
// compares option spellings and orders against one reference run; the second stamps awkward
// version strings into a copy of the target and searches the parsed report with CaseClashes.
std::string Inspect(const std::string& arguments)
{
    return ShellQuoted(std::string(TEST_BINARY_DIR) + "/bin/pwinspect") + " " + arguments;
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // beyond ASCII have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Every object of the document whose keys are not distinct without regard to case, as paths.
void CaseClashes(const nlohmann::json& value, const std::string& path, std::vector<std::string>& clashes)
{
    if (value.is_object()) {
        // One set per object, so the same key in a parent and its child is no clash.
        std::set<std::string> seen;
        for (const auto& [key, child] : value.items()) {
            // Reports the later key of a clashing pair, with a path such as
            // ".version.fileversion".
            if (!seen.insert(Lower(key)).second) clashes.push_back(path + "." + key);
            CaseClashes(child, path + "." + key, clashes);
        }
    } else if (value.is_array()) {
        // Array elements have no keys of their own, but objects inside them do; their paths read
        // like ".versions[0]".
        for (std::size_t i = 0; i < value.size(); ++i) CaseClashes(value[i], path + "[" + std::to_string(i) + "]", clashes);
    }
}

} // namespace

TEST(InspectCommandLine, OptionsHelpVersionAndExitCodes)
{
    const std::string target = ShellQuoted(ToUtf8(stampfixture::TargetPath()));
    // This output is the reference for the cases below that only move the options around.
    const CommandRun jsonFirst = RunCommand(Inspect("--json " + target));
    ASSERT_EQ(jsonFirst.exitCode, 0) << jsonFirst.err;
    ASSERT_TRUE(nlohmann::json::accept(jsonFirst.out));
    const CommandRun text = RunCommand(Inspect(target));
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.out.rfind("file ", 0), 0u);

    // Wrong usage prints this to the error stream with exit code 2, whereas --help prints its text
    // to standard output with exit code 0.
    const std::string usage = "usage: pwinspect [--json] FILE\n";
    struct Case {
        const char* label;
        std::string arguments;
        int exitCode;
        std::string out;   // exactly, unless `outHas` is set
        const char* outHas;
        // Compared exactly in each case, so a successful run must leave the error stream empty.
        std::string err;
    };
    const Case cases[] = {
        {"--json after the file", target + " --json", 0, jsonFirst.out, nullptr, ""},
        {"-- ends the options", "--json -- " + target, 0, jsonFirst.out, nullptr, ""},
        {"--version", "--version", 0, "pwinspect " TEST_PROGRAM_VERSION "\n", nullptr, ""},
        {"--help", "--help", 0, "", "Exit codes:\n  0  the listing was printed\n", ""},
        {"--help beside a file", target + " --help", 0, "", "usage: pwinspect [--json] FILE\n", ""},
        {"no file", "", 2, "", nullptr, usage},
        {"only --json", "--json", 2, "", nullptr, usage},
        {"two files", target + " " + target, 2, "", nullptr, usage},
        {"an unknown option", "--jsn " + target, 2, "", nullptr, usage},
        {"a wrongly cased option", "--JSON " + target, 2, "", nullptr, usage},
        {"a missing file", "/nonexistent/x.exe", 1, "", nullptr, "/nonexistent/x.exe cannot be opened\n"},
        {"a file named like an option after --", "-- --json", 1, "", nullptr, "--json cannot be opened\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CommandRun run = RunCommand(Inspect(c.arguments));
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.outHas) EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
        else EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(InspectCommandLine, NoObjectHasKeysThatDifferOnlyInCase)
{
    // Strings that clash with each other and with the fixed numbers: the first of each wins, as
    // the loader's lookup without regard to case finds it; the full table keeps them all.
    const std::vector<std::uint8_t> blob =
        SampleVersionResource({{u"FileVersion", u"1.2.3.4"},    {u"fileversion", u"9.9.9.9"},
                               {u"FIXEDFILEVERSION", u"clash"}, {u"ProductVersion", u"1.2.3.4"},
                               {u"Comments", u"kept"}});
    // The change goes into a copy, which leaves the shared target as the other test expects it.
    const std::u16string target = stampfixture::CopyOfTarget(u"inspect-case");
    ASSERT_TRUE(stampfixture::Change(target, ResourceKey::Id(pe::ResourceTypeVersion), ResourceKey::Id(1), 1033,
                                     blob));
    const CommandRun run = RunCommand(Inspect("--json " + ShellQuoted(ToUtf8(target))));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);

    std::vector<std::string> clashes;
    CaseClashes(report, "", clashes);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(clashes.empty()) << clashes.front();
    const nlohmann::json& version = report["version"];
    EXPECT_EQ(version["FileVersion"], "1.2.3.4");
    EXPECT_EQ(version["Comments"], "kept");
    // The numbers must survive as an array although the string FIXEDFILEVERSION has the same name
    // apart from case.
    EXPECT_EQ(version["fixedFileVersion"], nlohmann::json::array({1, 2, 3, 4}));
    EXPECT_EQ(version["fixedProductVersion"], nlohmann::json::array({1, 2, 3, 4}));
    // contains respects case, so it can tell the dropped spelling from the kept one. It also suits
    // absent keys, which operator[] on a const object does not allow.
    EXPECT_FALSE(version.contains("fileversion"));
    EXPECT_FALSE(version.contains("FIXEDFILEVERSION"));
    // All five strings are still listed here, including the two left out of the summary above.
    EXPECT_EQ(report["versions"][0]["stringTables"][0]["strings"].size(), 5u);

    // The plain template, too.
    const CommandRun plain = RunCommand(Inspect("--json " + ShellQuoted(std::string(TEST_BINARY_DIR) +
                                                                         "/bin/PackageInstaller.exe")));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // CaseClashes only appends, so results of the first report would otherwise count against this
    // one.
    clashes.clear();
    CaseClashes(nlohmann::json::parse(plain.out), "", clashes);
    EXPECT_TRUE(clashes.empty()) << clashes.front();
}
