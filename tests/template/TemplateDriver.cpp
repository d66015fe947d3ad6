// Drives the template installer's window from outside, as a user would.
//   TemplateDriver window  INSTALLER NAME INSTALL INTRO [SHOT]  what the window shows; Cancel
//   TemplateDriver picker  INSTALLER TITLE                     Change... opens the folder picker; cancel both
//   TemplateDriver install INSTALLER FOLDER [SHOT_WRITING SHOT]  Install into FOLDER, progress, Close
//   TemplateDriver replace INSTALLER FOLDER                    the file exists: No keeps it, Yes replaces it
//   TemplateDriver stop    INSTALLER FOLDER                    Cancel right after Install
//   TemplateDriver fail    INSTALLER FOLDER                    Install into a path that cannot be a folder
//   TemplateDriver usage   INSTALLER TEXT                      "/?" shows the switches
//   TemplateDriver extract INSTALLER FOLDER                    "/extract FOLDER" shows no window
// Each ends with the exit code the installer must give. NAME, INSTALL, INTRO and TEXT are expected texts (UTF-8); INTRO and TEXT are looked for as parts.
// SHOT is a .bmp file for a picture of the window. Exit code 0 when the installer behaved.
#include <windows.h>

#include <commctrl.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

#include "../../template/TemplateIds.h"
#include "WindowDriver.h"

using namespace windowdriver;

namespace {

// Texts as UTF-8, whatever the console's code page.
std::string Utf8(const std::wstring& text)
{
    std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// The text of a control of another process (GetWindowText gives only captions across processes).
std::wstring ControlText(HWND control)
{
    wchar_t text[2048] = L"";
    SendMessageW(control, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text));
    return text;
}

// Expected texts may spell characters as \uXXXX: the test's locales need not exist on the machine,
// and wine then passes only ASCII through the command line intact.
std::wstring Unescape(const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, L"\\u") == 0 && i + 6 <= text.size() &&
            text.find_first_not_of(L"0123456789abcdefABCDEF", i + 2) >= i + 6) {
            out += static_cast<wchar_t>(std::wcstoul(text.substr(i + 2, 4).c_str(), nullptr, 16));
            i += 5;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring AllTexts(HWND window)
{
    std::wstring texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts += ControlText(child) + L"|";
    return texts;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

std::wstring Text(HWND window, int id)
{
    return ControlText(GetDlgItem(window, id));
}

int Progress(HWND window)
{
    return static_cast<int>(SendDlgItemMessageW(window, ControlProgress, PBM_GETPOS, 0, 0));
}

bool Shown(HWND window, int id)
{
    return IsWindowVisible(GetDlgItem(window, id)) != FALSE;
}

void Press(HWND window, int id)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// Another window of the installer on top of its main one: a message box or the folder picker.
HWND WaitForSecond(const PROCESS_INFORMATION& info, HWND main)
{
    return WaitForDialog({nullptr, info.dwProcessId, main});
}

// Waits until the package is written (the Install button is gone); the progress positions seen
// on the way, in order. A picture of the window half way goes to `shot` when given.
std::vector<int> WatchWrite(HWND window, const std::wstring& shot)
{
    std::vector<int> seen;
    bool pictured = shot.empty();
    for (DWORD waited = 0; waited < 120000; waited += 2) {
        const int position = Progress(window);
        if (seen.empty() || seen.back() != position) seen.push_back(position);
        if (!pictured && position >= 300 && position <= 700) pictured = SaveScreenshot(window, shot);
        if (!Shown(window, IDOK)) break;
        Sleep(2);
    }
    return seen;
}

std::wstring Downloads()
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

void CheckWindow(HWND window, const std::wstring& name, const std::wstring& install, const std::wstring& intro)
{
    std::printf("caption \"%s\", texts \"%s\"\n", Utf8(WindowText(window)).c_str(), Utf8(AllTexts(window)).c_str());
    Check(WindowText(window) == name, "the caption is the display name");
    Check(Text(window, ControlName) == name, "the window shows the display name");
    Check(Contains(Text(window, ControlVersion), L"1.0.0.0"), "the window shows the version");
    Check(Contains(Text(window, ControlIntro), intro), "the introduction is in the user's language");
    Check(Contains(Text(window, ControlIntro), L"package.qpk"), "the introduction names the package file");
    Check(Text(window, IDOK) == install, "the Install button is in the user's language");
    Check(!Text(window, IDCANCEL).empty() && !Text(window, ControlChange).empty(), "Cancel and Change... have texts");
    Check(SendDlgItemMessageW(window, ControlIcon, STM_GETICON, 0, 0) != 0, "the window shows the icon");
    Check(Text(window, ControlFolder) == Downloads(), "the folder is the user's Downloads folder");
    Check(Progress(window) == 0 && Shown(window, ControlProgress), "the progress bar is empty");
}

bool HasVisibleWindow(DWORD process)
{
    struct Search {
        DWORD process;
        bool found;
    } search{process, false};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && IsWindowVisible(window)) s->found = true;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// "/extract FOLDER": watched until it ends; it may show no window at any time.
int Extract(const std::wstring& program, const std::wstring& folder)
{
    std::wstring commandLine = L"\"" + program + L"\" /extract \"" + folder + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return 99;
    bool window = false;
    while (WaitForSingleObject(info.hProcess, 5) == WAIT_TIMEOUT) window = window || HasVisibleWindow(info.dwProcessId);
    Check(!window, "/extract showed no window");
    return static_cast<int>(WaitForExit(info, 1000));
}

int Run(const std::wstring& mode, const std::wstring& program, int argc, wchar_t** argv)
{
    if (mode == L"extract") return Extract(program, argv[3]);
    std::wstring commandLine = L"\"" + program + L"\"" + (mode == L"usage" ? L" /?" : L"");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        std::printf("FAIL: the installer did not start\n");
        return 99;
    }
    HWND window = WaitForDialog({nullptr, info.dwProcessId});
    Check(window != nullptr, "the window appeared");
    if (!window) return static_cast<int>(WaitForExit(info, 1000));
    const std::wstring a = argc > 3 ? argv[3] : L"", shot = argc > 4 ? argv[argc - 1] : L"";

    if (mode == L"usage") {
        std::printf("usage box: \"%s\"\n", Utf8(AllTexts(window)).c_str());
        Check(Contains(AllTexts(window), a), "the box lists the switches");
        Press(window, IDOK);
    } else if (mode == L"window") {
        CheckWindow(window, Unescape(a), Unescape(argc > 4 ? argv[4] : L""), Unescape(argc > 5 ? argv[5] : L""));
        if (argc > 6) SaveScreenshot(window, argv[6]);
        Press(window, IDCANCEL);
    } else if (mode == L"picker") {
        const std::wstring before = Text(window, ControlFolder);
        Press(window, ControlChange);
        HWND picker = WaitForSecond(info, window);
        Check(picker != nullptr, "Change... opened the folder picker");
        if (picker) {
            std::printf("picker \"%s\"\n", Utf8(WindowText(picker)).c_str());
            Check(WindowText(picker) == a, "the picker's title names the application");
            PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
            Check(WaitUntilGone({nullptr, info.dwProcessId, window}), "the picker closed");
        }
        SendMessageW(window, WM_NULL, 0, 0);
        Check(Text(window, ControlFolder) == before, "a cancelled picker keeps the folder");
        Press(window, IDCANCEL);
    } else {
        SendMessageW(GetDlgItem(window, ControlFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.c_str()));
        if (mode == L"stop") {
            Press(window, IDOK);
            Press(window, IDCANCEL);  // handled while the write runs
        } else if (mode == L"fail") {
            Press(window, IDOK);
            HWND box = WaitForSecond(info, window);
            Check(box != nullptr, "a failure box appeared");
            if (box) {
                std::printf("failure box: \"%s\"\n", Utf8(AllTexts(box)).c_str());
                Check(Contains(AllTexts(box), L"could not be written"), "the box says the write failed");
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                WaitUntilGone({nullptr, info.dwProcessId, window});
            }
            Check(Contains(Text(window, ControlStatus), L"could not be written"), "the window shows the failure");
            Check(IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE, "Install can be pressed again");
            Press(window, IDCANCEL);
        } else {  // install, replace
            Press(window, IDOK);
            if (mode == L"replace") {
                for (const int answer : {IDNO, IDYES}) {
                    HWND box = WaitForSecond(info, window);
                    Check(box != nullptr, "the installer asks before replacing the file");
                    if (!box) break;
                    std::printf("question: \"%s\"\n", Utf8(AllTexts(box)).c_str());
                    Check(Contains(AllTexts(box), L"already exists"), "the question names the existing file");
                    PostMessageW(box, WM_COMMAND, answer, 0);
                    WaitUntilGone({nullptr, info.dwProcessId, window});
                    if (answer == IDNO) {
                        SendMessageW(window, WM_NULL, 0, 0);
                        Check(Shown(window, IDOK) && IsWindowEnabled(GetDlgItem(window, IDOK)),
                              "after No the window waits for the user again");
                        Press(window, IDOK);
                    }
                }
            }
            const std::vector<int> seen = WatchWrite(window, argc > 5 ? argv[4] : L"");
            std::printf("progress seen:");
            for (const int position : seen) std::printf(" %d", position);
            std::printf("\n");
            if (mode == L"install") {
                bool between = false, rising = true;
                for (std::size_t i = 0; i < seen.size(); ++i) {
                    between = between || (seen[i] > 0 && seen[i] < 1000);
                    rising = rising && (i == 0 || seen[i] >= seen[i - 1]);
                }
                Check(between, "the progress bar moved while the package was written");
                Check(rising, "the progress bar only moved forward");
            }
            Check(Progress(window) == 1000, "the progress bar is full at the end");
            Check(!Shown(window, IDOK), "Install is gone once the package is written");
            const std::wstring status = Text(window, ControlStatus), ending = L" was written to " + Text(window, ControlFolder) + L".";
            std::printf("status \"%s\"\n", Utf8(status).c_str());
            Check(status.size() > ending.size() && status.compare(status.size() - ending.size(), ending.size(), ending) == 0,
                  "the window says where the package was written");
            Check(Text(window, IDCANCEL) == L"C&lose", "Cancel became Close");
            if (!shot.empty()) SaveScreenshot(window, shot);
            Press(window, IDCANCEL);
        }
    }
    return static_cast<int>(WaitForExit(info, 60000));
}

}  // namespace

// The last argument is the exit code the installer must end with.
int main()
{
    // The arguments as the system has them: the narrow ones pass through the ANSI code page.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) {
        std::fprintf(stderr, "usage: TemplateDriver MODE INSTALLER ARGS... EXIT_CODE\n");
        return 2;
    }
    const int expected = _wtoi(argv[argc - 1]);
    const int code = Run(argv[1], argv[2], argc - 1, argv);
    std::printf("exit code %d\n", code);
    Check(code == expected, "the installer ended with the expected exit code");
    return Failures() == 0 ? 0 : 1;
}
