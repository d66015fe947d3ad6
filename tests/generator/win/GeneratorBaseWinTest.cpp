// Base checks against the real system functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "../CollectingMode.h"

namespace {

TEST(GeneratorBaseWindows, SecondInstanceReportsOnce)
{
    EXPECT_EQ(SecondInstanceProblems(), "");
}

// Prepare fails when the temporary folder's path does not fit its buffer.
TEST(GeneratorBaseWindows, PrepareFailureReportsOnly601)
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
    EXPECT_EQ(mode.reports, std::vector<CollectingMode::Report>{ErrorReport(601)});
}

} // namespace
