// Base checks against the real system functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "../CollectingMode.h"

namespace {

// The mutex is shared by every program of this wine prefix, and other tests may run the generator
// meanwhile; a real fault fails every attempt, a passing generator run only some.
TEST(GeneratorBaseWindows, SecondInstanceReportsOnce)
{
    std::string problems;
    for (int attempt = 0; attempt < 50; ++attempt) {
        problems = SecondInstanceProblems();
        if (problems.empty()) break;
        Sleep(200);
    }
    EXPECT_EQ(problems, "");
}

// Prepare fails when the temporary folder's path does not fit its buffer.
TEST(GeneratorBaseWindows, PrepareFailureReportsOnlyGenerateFailed)
{
    wchar_t saved[2][32767];
    const wchar_t* names[] = {L"TMP", L"TEMP"};
    DWORD lengths[2];
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L't');
    for (int i = 0; i < 2; ++i) {
        lengths[i] = GetEnvironmentVariableW(names[i], saved[i], 32767);
        SetEnvironmentVariableW(names[i], tooLong.c_str());
    }

    CollectingMode mode;
    mode.settings.Set(SourceFile, u"C:\\p\\demo.qpk");
    mode.settings.Set(TargetFile, u"demo.exe");
    const int result = mode.Generate();

    for (int i = 0; i < 2; ++i) SetEnvironmentVariableW(names[i], lengths[i] ? saved[i] : nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(mode.reports, std::vector<CollectingMode::Report>{ErrorReport(TextId::GenerateFailedMessage)});
}

} // namespace

namespace {

// Run by tests/app/old-windows-check.sh in a prefix set to report an old or a just-supported
// Windows; skipped in ordinary runs, which the portable tests cover.
TEST(GeneratorBaseWindows, VersionOfTheRunningSystem)
{
    char expectation[16] = "";
    if (!GetEnvironmentVariableA("PACKWRIGHT_EXPECT_WINDOWS", expectation, sizeof(expectation)))
        GTEST_SKIP() << "only on a prefix set to a chosen Windows version";
    CollectingMode mode;
    if (std::string(expectation) == "old") {
        EXPECT_EQ(mode.CheckOs(), 0);
        EXPECT_EQ(mode.reports, std::vector<CollectingMode::Report>{ErrorReport(TextId::UnsupportedWindowsMessage)});
    } else {
        EXPECT_EQ(mode.CheckOs(), 1);
        EXPECT_TRUE(mode.reports.empty());
        EXPECT_FALSE(mode.IsWindowsVersionAtLeast(5, 0, 5));
        EXPECT_FALSE(mode.IsWindowsVersionAtLeast(5, 1, 0));
    }
}

} // namespace
