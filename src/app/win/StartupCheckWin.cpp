// The early check on Windows. It runs before the program's own start-up, so it keeps to the
// 8-bit system functions, which every Windows version has.
#include "app/StartupCheck.h"

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

#include "text/Texts.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

namespace {

constexpr int TempFolderText = 517;
constexpr int RunLogFileText = 523;

std::string Ansi(const std::u16string& text)
{
    const std::wstring wide = ToWide(text);
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

class WindowsStartupActions : public StartupCheckActions {
public:
    void ShowError(const std::u16string& text, const std::u16string& caption) override
    {
        MessageBoxA(GetDesktopWindow(), Ansi(text).c_str(), Ansi(caption).c_str(), MB_ICONERROR | MB_OK);
    }

    void WriteLog(const std::u16string& text) override
    {
        char path[520];
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
        if (length == 0 || length >= sizeof(path)) return;
        PathRemoveFileSpecA(path);
        const std::string folder = std::string(path) + "\\" + Ansi(LoadText(TempFolderText));
        if (!PathFileExistsA(folder.c_str()) && !CreateDirectoryA(folder.c_str(), nullptr)) return;
        const std::string file = folder + "\\" + Ansi(LoadText(RunLogFileText));
        if (FILE* out = std::fopen(file.c_str(), "w")) {
            std::fputs(Ansi(text).c_str(), out);
            std::fclose(out);
        }
    }

    void EndProcess(int code) override { platform::EndProcess(code); }
};

int WindowsMajorVersion()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info)) return 0;
    return static_cast<int>(info.dwMajorVersion);
}

} // namespace

void RunHostStartupCheck()
{
    WindowsStartupActions actions;
    RunStartupCheck(WindowsMajorVersion(), static_cast<int>(platform::Arguments().size()), actions);
}

void InitHostControls()
{
    InitCommonControls();
}
