// The application shell: the early check, the mode choice, the fixed call order and the exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GeneratorApp.h"
#include "app/StartupCheck.h"
#include "text/Texts.h"
#include "platform/Utf.h"
#include "support/FileHelpers.h"
#include "support/StampFixture.h"

namespace {

// A run mode that records the shell's calls and answers with preset results.
class RecordingMode : public InstallerGenerator {
public:
    // Both results are fixed when the object is built, so a table row of two numbers settles how
    // the mode behaves for a whole run.
    RecordingMode(int initResult, int generateResult) : initResult(initResult), generateResult(generateResult) {}

    // The argument goes into the recorded text, so a test can tell a call with the settings path
    // from one with an empty argument.
    int Init(const std::u16string& argument) override
    {
        calls.push_back("Init(" + ToUtf8(argument) + ")");
        return initResult;
    }
    // A shell that took this result for a failure would break off here, and the expected
    // "Generate" would be missing from the recorded calls.
    int SaveSettings(const std::u16string& path) override
    {
        calls.push_back("SaveSettings(" + ToUtf8(path) + ")");
        return -1;  // ignored by the shell
    }
    int Generate() override
    {
        calls.push_back("Generate");
        return generateResult;
    }
    void ReportSuccess() override { calls.push_back("ReportSuccess"); }
    void Close() override { calls.push_back("Close"); }
    // The four report methods record one and the same word. No expected sequence contains it, so a
    // shell that reported anything itself would fail the order test.
    void ReportErrorFormatted(TextId, const std::u16string&) override { calls.push_back("report"); }
    void ReportError(TextId) override { calls.push_back("report"); }
    void ReportWarningFormatted(TextId, const std::u16string&) override { calls.push_back("report"); }
    void ReportWarning(TextId) override { calls.push_back("report"); }

    // Kept in call order and compared as a whole, so a missing, extra or swapped call shows up as
    // a difference.
    std::vector<std::string> calls;

private:
    int initResult;
    int generateResult;
};

// The factory's only parameter is the flag, so the object to hand out travels through this global.
// Set it before the app is built. The tests point it at a local of the loop body, so GeneratorApp
// must not delete what the factory returns.
RecordingMode* nextMode = nullptr;
// Holds the flag of each factory call. The tests clear it for each case and compare it with a
// one-element vector, which checks the flag and that the factory ran exactly once.
std::vector<bool> factoryCalls;

InstallerGenerator* CreateRecordingMode(bool withArguments)
{
    factoryCalls.push_back(withArguments);
    return nextMode;
}

using Calls = std::vector<std::string>;

// Runs the shell with pairs of Init and Generate results. Init 1 or -2 lets the run go on, and
// other values lead straight to Close. Generate -1 skips ReportSuccess. With Init -2 and Generate
// -1, for example, the calls are those of `failed` and the exit code is 1, while -2 from either
// step with no -1 gives exit code 2.
TEST(GeneratorApp, CallOrderAndExitCodes)
{
    // "S" is the path handed to Run below. Init gets an empty argument because the run is started
    // with three arguments. Close ends each of the three sequences, also after a failed or stopped
    // run.
    const Calls full = {"Init()", "SaveSettings(S)", "Generate", "ReportSuccess", "Close"};
    const Calls failed = {"Init()", "SaveSettings(S)", "Generate", "Close"};
    const Calls stopped = {"Init()", "Close"};
    // The two outcome fields are independent: Init 0 gives exit code 0 but still sets endAtOnce,
    // which stays false only after a full success. The last two rows cover unlisted values: Init 7
    // stops the run with exit code 1, while Generate 5 counts as success.
    const struct {
        int init, generate;
        Calls calls;
        RunOutcome outcome;
    } cases[] = {
        {1, 1, full, {0, false}},     {1, -2, full, {2, true}},     {1, -1, failed, {1, true}},
        {-2, 1, full, {2, true}},     {-2, -2, full, {2, true}},    {-2, -1, failed, {1, true}},
        {0, 1, stopped, {0, true}},   {0, -2, stopped, {0, true}},  {0, -1, stopped, {0, true}},
        {-1, 1, stopped, {1, true}},  {-1, -2, stopped, {1, true}}, {-1, -1, stopped, {1, true}},
        {7, 1, stopped, {1, true}},   {1, 5, full, {0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Init " << c.init << ", Generate " << c.generate);
        // Declared before the app, so it is destroyed after it and the app's pointer stays valid
        // for the app's whole life.
        RecordingMode mode(c.init, c.generate);
        nextMode = &mode;
        factoryCalls.clear();
        GeneratorApp app(CreateRecordingMode);
        const RunOutcome outcome = app.Run(3, u"S");
        EXPECT_EQ(mode.calls, c.calls);
        EXPECT_EQ(outcome.exitCode, c.outcome.exitCode);
        EXPECT_EQ(outcome.endAtOnce, c.outcome.endAtOnce);
        EXPECT_EQ(factoryCalls, std::vector<bool>{true});
        EXPECT_EQ(app.generator, &mode);
    }
}

// The factory is asked for the mode with arguments once the count exceeds 1; counts 0 and 1 both
// give the other mode. Only that other mode gets the settings path in Init, and only if the file
// exists: {1, present} passes the path, {1, absent} and {2, present} pass an empty string.
TEST(GeneratorApp, ModeChoiceAndInitArgument)
{
    const std::u16string folder = testfiles::NewFolder(u"app");
    const std::u16string present = platform::JoinPath(folder, u"GenSettings.xml");
    // The file must really be on disk, since its existence decides what Init receives. Without it
    // the first two rows would look like the absent ones.
    ASSERT_TRUE(testfiles::Write(present, "<x/>"));
    const std::u16string absent = platform::JoinPath(folder, u"none.xml");

    const struct {
        std::size_t argumentCount;
        std::u16string settingsPath;
        bool withArguments;
        std::u16string initArgument;
    } cases[] = {
        {1, present, false, present}, {0, present, false, present}, {1, absent, false, u""},
        {1, u"", false, u""},         {2, present, true, u""},       {5, absent, true, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.argumentCount << " arguments, " << ToUtf8(c.settingsPath));
        RecordingMode mode(1, 1);
        nextMode = &mode;
        factoryCalls.clear();
        GeneratorApp app(CreateRecordingMode);
        app.Run(c.argumentCount, c.settingsPath);
        EXPECT_EQ(factoryCalls, std::vector<bool>{c.withArguments});
        ASSERT_FALSE(mode.calls.empty());
        EXPECT_EQ(mode.calls[0], "Init(" + ToUtf8(c.initArgument) + ")");
        // SaveSettings gets the path in each case, even where the file is absent and Init was
        // given nothing.
        EXPECT_EQ(mode.calls[1], "SaveSettings(" + ToUtf8(c.settingsPath) + ")");
    }

    // No mode object: nothing to drive, the run fails.
    nextMode = nullptr;
    GeneratorApp app(CreateRecordingMode);
    EXPECT_EQ(app.Run(1, u""), (RunOutcome{1, true}));
    // ExitInstance answers 0 although the run before it ended with exit code 1; that code travels
    // in the RunOutcome alone.
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(GeneratorApp, SettingsFileLiesBesideTheExecutable)
{
    // The test program lies in the build's bin folder, which it may write, so its state is kept there.
    EXPECT_EQ(GeneratorApp::GetSettingsFilePath(), stampfixture::BuildPath("bin/GenSettings.xml"));
}

// Records the actions of the check instead of carrying them out. EndProcess returns here, so
// RunStartupCheck has to come back with false after calling it, and the test can go on to the next
// case.
class RecordingStartupActions : public StartupCheckActions {
public:
    void ShowError(TextId textId, TextId captionId) override
    {
        calls.push_back("box " + ToUtf8(LoadText(captionId)) + ": " + ToUtf8(LoadText(textId)));
    }
    void WriteLog(TextId textId) override { calls.push_back("log: " + ToUtf8(LoadText(textId))); }
    void EndProcess(int code) override { calls.push_back("end " + std::to_string(code)); }
    std::vector<std::string> calls;
};

// Major version 5 is the lowest that passes. Below it the argument count picks the channel: 0 or 1
// gives a message box, 2 or more a log entry. So {4, 1} shows the box and {4, 2} writes the log,
// and both then end the process with code 1.
TEST(GeneratorApp, StartupCheck)
{
    const std::string message = ToUtf8(LoadText(TextId::UnsupportedWindowsMessage));
    // An empty text would make the comparisons below hold even if the message were missing from
    // the table.
    ASSERT_FALSE(message.empty());
    const struct {
        int major, argumentCount;
        bool passes;
        Calls calls;
    } cases[] = {
        {5, 1, true, {}},
        {6, 3, true, {}},
        {10, 0, true, {}},
        {4, 1, false, {"box Packwright Error: " + message, "end 1"}},
        {4, 0, false, {"box Packwright Error: " + message, "end 1"}},
        {4, 2, false, {"log: " + message, "end 1"}},
        {3, 7, false, {"log: " + message, "end 1"}},
        {0, 2, false, {"log: " + message, "end 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Windows " << c.major << ", " << c.argumentCount << " arguments");
        RecordingStartupActions actions;
        EXPECT_EQ(RunStartupCheck(c.major, c.argumentCount, actions), c.passes);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

} // namespace
