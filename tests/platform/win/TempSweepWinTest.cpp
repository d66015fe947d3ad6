// The sweep of private temporary folders (Windows): a dead run's folder goes, a living run's stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

#include "platform/Platform.h"
#include "platform/Utf.h"

using namespace platform;

namespace fs = std::filesystem;

// Run only by the test below, in a process of its own: makes its folder, names it, waits to be ended.
TEST(TempSweepWin, HolderOfAFolder)
{
    if (!std::getenv("PW_SWEEP_HOLDER")) return;   // only the holder started by the test below does anything
    const std::u16string folder = platform::TempFolder();
    if (folder.empty()) ExitProcess(1);
    std::ofstream(fs::path(folder) / "work.exe") << "partial";
    std::printf("%s\n", ToUtf8(folder).c_str());
    std::fflush(stdout);
    Sleep(INFINITE);
}

TEST(TempSweepWin, OnlyTheFoldersOfRunsThatAreGoneAreRemoved)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=TempSweepWin.HolderOfAFolder";
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = writeEnd;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    SetEnvironmentVariableW(L"PW_SWEEP_HOLDER", L"1");
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child);
    SetEnvironmentVariableW(L"PW_SWEEP_HOLDER", nullptr);
    CloseHandle(writeEnd);
    ASSERT_TRUE(started);

    // The holder's folder: the first line it prints that names one.
    std::string output, folder;
    char buffer[512];
    DWORD got = 0;
    while (folder.empty() && ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        output.append(buffer, got);
        for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = output.substr(start, end - start);
            if (line.find("packwright-") != std::string::npos) folder = line;
        }
    }
    CloseHandle(readEnd);
    ASSERT_FALSE(folder.empty()) << output;
    const fs::path path = fs::path(FromUtf8(folder)).parent_path();
    EXPECT_TRUE(fs::exists(path / "work.exe"));

    platform::SweepDeadTempFolders();
    EXPECT_TRUE(fs::exists(path / "work.exe")) << "the folder of a living run was swept";

    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    platform::SweepDeadTempFolders();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path.wstring() + L".lock"));
}
