// The template installer. It carries one package (resource "BIN" 300) and writes it, under its
// file name (string 516), into a folder: chosen by the user in its window when started without
// arguments, or given as "/extract DIR", which shows nothing. "/?" shows the switches.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ExitCodes.h"
#include "InstallerWindow.h"
#include "PackageWriter.h"
#include "TemplateIds.h"
#include "Texts.h"

namespace {

bool IsSwitch(const wchar_t* argument, const wchar_t* name)
{
    return CompareStringOrdinal(argument, -1, name, -1, TRUE) == CSTR_EQUAL;
}

int Extract(const std::wstring& path)
{
    // No window at all, not even the system's box for a drive without a disk.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const Folder folder = EnsureFolder(path);
    if (folder.path.empty()) return ExitFailed;
    const WriteResult result = WritePackage(EmbeddedPackage(), folder.path, LoadText(StringPackageName), true, {});
    if (result == WriteResult::Written) return ExitWritten;
    RemoveMadeFolders(folder);
    return ExitFailed;
}

int ShowUsage(const wchar_t* program)
{
    std::wstring name = program;
    name.erase(0, name.find_last_of(L"\\/") + 1);
    const std::wstring text = Fill(LoadText(TextUsage), {name, LoadText(StringPackageName)});
    MessageBoxW(nullptr, text.c_str(), LoadText(StringDisplayName).c_str(), MB_OK | MB_ICONINFORMATION);
    return ExitWritten;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return ExitFailed;
    int result = ExitFailed;
    if (count <= 1) {
        result = RunInstallerWindow(EmbeddedPackage(), LoadText(StringPackageName));
    } else if (count == 3 && IsSwitch(arguments[1], L"/extract")) {
        result = Extract(arguments[2]);
    } else if (count == 2 && IsSwitch(arguments[1], L"/?")) {
        result = ShowUsage(arguments[0]);
    }
    LocalFree(arguments);
    return result;
}
