// The early check on Windows. It runs before the program's own start-up, so it keeps to the
// 8-bit system functions, which every Windows version has.
#include "app/StartupCheck.h"

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

#include "platform/Platform.h"

namespace {

// A text of the program's string table in 8-bit form, read into 260 characters.
std::string NarrowText(TextId id)
{
    char text[260];
    const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), text, sizeof(text));
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

class WindowsStartupActions : public StartupCheckActions {
public:
    void ShowError(TextId textId, TextId captionId) override
    {
        MessageBoxA(GetDesktopWindow(), NarrowText(textId).c_str(), NarrowText(captionId).c_str(), MB_ICONERROR | MB_OK);
    }

    void WriteLog(TextId textId) override
    {
        char path[520];
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
        if (length == 0 || length >= sizeof(path)) return;
        PathRemoveFileSpecA(path);
        const std::string folder = std::string(path) + "\\" + NarrowText(TextId::TempFolderName);
        if (!PathFileExistsA(folder.c_str()) && !CreateDirectoryA(folder.c_str(), nullptr)) return;
        const std::string file = folder + "\\" + NarrowText(TextId::RunLogFileName);
        if (FILE* out = std::fopen(file.c_str(), "w")) {
            std::fputs(NarrowText(textId).c_str(), out);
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
