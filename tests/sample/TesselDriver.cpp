// Drives the sample program Tessel from outside, as a user would, and checks what it shows.
//   TesselDriver run TESSEL.EXE      the dialog templates as stored, then the whole scenario three
//                                    times (ended by OK, Escape and the close command); exit code 0
//                                    when every check passed
//   TesselDriver start TESSEL.EXE    starts Tessel and returns once its main dialog is up
//   TesselDriver about | close-about | ok
//                                    single steps on the running Tessel ("ok" gives its exit code)
#include <climits>
#include <vector>

#include "DialogTemplate.h"
#include "IconPaintWatch.h"
#include "WindowDriver.h"

using namespace windowdriver;

namespace {

constexpr UINT CommandAbout = 0x0010;
const wchar_t* const MainTitle = L"Vexa Test App";
const wchar_t* const AboutTitle = L"About Tessel";

HICON IconOfIconControl(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
    return nullptr;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

void CheckMainDialog(HWND main)
{
    const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE), exStyle = GetWindowLongPtrW(main, GWL_EXSTYLE);
    Check((style & (WS_CAPTION | WS_SYSMENU)) == (WS_CAPTION | WS_SYSMENU), "main dialog has a caption and system menu");
    Check((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) == 0, "main dialog is fixed, without size boxes");
    Check((exStyle & WS_EX_APPWINDOW) != 0, "main dialog has its own task button");
    HWND ok = GetDlgItem(main, IDOK);
    wchar_t text[32] = L"";
    GetWindowTextW(ok, text, 32);
    Check(ok && wcscmp(text, L"OK") == 0, "main dialog has the button OK, id 1");
    Check((GetWindowLongPtrW(ok, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON, "OK is the default button");
    // The window's icon is checked by the test script on the X side: wine answers WM_GETICON and
    // WM_QUERYDRAGICON from another process with 0.
}

// The About box is up, modal over the main dialog, with its texts and the application icon.
void CheckAboutBox(HWND about, HWND main, const char* how)
{
    std::printf("About box through %s\n", how);
    Check(about != nullptr, "About box appeared");
    if (!about) return;
    Check(GetWindow(about, GW_OWNER) == main, "About box is owned by the main dialog");
    Check(!IsWindowEnabled(main), "main dialog is disabled while the About box is up");
    Check(ChildTexts(about).find(L"|Tessel Version 1.0|") != std::wstring::npos, "About box names Tessel Version 1.0");
    Check(IconOfIconControl(about) != nullptr, "About box shows the application icon");
}

void CloseAbout(HWND about, HWND main, DWORD process)
{
    PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(about, IDOK)));
    Check(WaitUntilGone({AboutTitle, process}), "About box closed by its OK");
    Check(WaitFor([main] { return IsWindowEnabled(main) != FALSE; }), "main dialog enabled again after the About box");
}

// Opens the system menu from the keyboard and picks its last item.
void ChooseLastSystemMenuItem(HWND main)
{
    PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, L' ');
    // The keys go to the menu's own loop, so wait until the menu is up (a "#32768" window).
    const bool open = WaitFor([] {
        HWND menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    });
    Check(open, "system menu opened from the keyboard");
    Sleep(100);
    PostMessageW(main, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(main, WM_KEYUP, VK_UP, 0);
    Sleep(200);
    PostMessageW(main, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(main, WM_KEYUP, VK_RETURN, 0);
}

// IconPaintWatch.dll hooked into the thread of `window`, with the record it fills from inside.
class IconPaintWatcher {
public:
    explicit IconPaintWatcher(HWND window)
    {
        mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(iconpaint::Record),
                                     iconpaint::RecordName);
        if (mapping) view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(iconpaint::Record));
        wchar_t path[MAX_PATH] = L"";
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dll(path, length);
        dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + iconpaint::DllName;  // beside the driver
        library = LoadLibraryW(dll.c_str());
        // Through void(*)(): FARPROC is a generic function pointer.
        const FARPROC found = library ? GetProcAddress(library, iconpaint::HookName) : nullptr;
        const auto procedure = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(found));
        if (view && procedure)
            hook = SetWindowsHookExW(WH_CALLWNDPROC, procedure, library, GetWindowThreadProcessId(window, nullptr));
    }
    ~IconPaintWatcher()
    {
        if (hook) UnhookWindowsHookEx(hook);
        if (library) FreeLibrary(library);
        if (view) UnmapViewOfFile(view);
        if (mapping) CloseHandle(mapping);
    }
    IconPaintWatcher(const IconPaintWatcher&) = delete;
    IconPaintWatcher& operator=(const IconPaintWatcher&) = delete;

    bool Hooked() const { return hook != nullptr; }
    // Written by the other process: read afresh each time.
    const volatile iconpaint::Record& Seen() const { return *static_cast<const volatile iconpaint::Record*>(view); }

private:
    HANDLE mapping = nullptr;
    void* view = nullptr;
    HMODULE library = nullptr;
    HHOOK hook = nullptr;
};

// Minimised, the dialog draws the application icon itself, centred in its client area; restored,
// it is the dialog again.
void CheckMinimisedPaint(HWND main)
{
    constexpr DWORD Patience = 20000;
    IconPaintWatcher watcher(main);
    Check(watcher.Hooked(), "paint watcher hooked into Tessel's thread");
    if (!watcher.Hooked()) return;
    const volatile iconpaint::Record& seen = watcher.Seen();
    Send(main, WM_NULL, 0, 0);  // a sent message runs the hook, which settles in
    Check(WaitFor([&] { return seen.ready != 0; }, Patience), "paint watcher in Tessel's import of DrawIcon");

    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Check(WaitFor([main] { return IsIconic(main) != FALSE; }, Patience), "main dialog minimised");
    // Whether wine repaints a minimised window on its own varies: ask for the paint.
    Send(main, WM_PAINT, 0, 0);
    const bool drawn = WaitFor([&] { return seen.draws != 0; }, Patience);
    Check(seen.erases > 0, "minimised dialog sent itself WM_ICONERASEBKGND with its paint context");
    Check(drawn, "minimised dialog drew an icon on its paint context");
    if (drawn) {
        Check(seen.programIcon != FALSE, "the icon drawn is the application icon 131");
        const int x = (seen.clientWidth - seen.iconWidth + 1) / 2, y = (seen.clientHeight - seen.iconHeight + 1) / 2;
        if (seen.x != x || seen.y != y)
            std::printf("icon drawn at (%d, %d) in a %d x %d client area, centred is (%d, %d)\n", seen.x, seen.y,
                        seen.clientWidth, seen.clientHeight, x, y);
        Check(seen.x == x && seen.y == y, "the icon is centred in the client area");
    }
    Check(IsIconic(main) != FALSE, "main dialog stays minimised");
    PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    Check(WaitFor([main] { return IsIconic(main) == FALSE; }, Patience), "main dialog restored");
}

constexpr int AnyId = INT_MIN, AnyKind = -1;

struct ExpectedControl {
    const wchar_t* windowClass;  // "#128" a button, "#130" a static control
    const wchar_t* text;         // null: any text
    int id;
    short x, y, width, height;
    int kind;     // the style's low five bits: the kind of button or static control
    DWORD style;  // further style bits that must be set
};

struct ExpectedDialog {
    WORD id;
    const wchar_t* caption;
    short width, height;
    DWORD style, exStyle;  // exactly these
    std::vector<ExpectedControl> controls;
};

const DWORD DialogFrame = DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const ExpectedDialog Dialogs[] = {
    {102, MainTitle, 88, 54, DialogFrame | WS_VISIBLE, WS_EX_APPWINDOW,
     {{L"#128", L"OK", IDOK, 17, 22, 50, 16, BS_DEFPUSHBUTTON, WS_TABSTOP}}},
    {100, AboutTitle, 235, 55, DialogFrame, 0,
     {{L"#130", L"#128", AnyId, 11, 17, 20, 20, SS_ICON, 0},
      {L"#130", L"Tessel Version 1.0", AnyId, 40, 10, 119, 8, AnyKind, SS_NOPREFIX | WS_GROUP},
      {L"#130", nullptr, AnyId, 40, 25, 119, 8, AnyKind, 0},
      {L"#128", L"OK", IDOK, 178, 7, 50, 16, BS_DEFPUSHBUTTON, WS_GROUP | WS_TABSTOP}}},
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());  // the texts checked here are ASCII
}

std::string Describe(const dialogtemplate::Control& c)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s \"%s\" id %d at (%d, %d) %d x %d style 0x%08lx", Narrow(c.windowClass).c_str(),
                  Narrow(c.text).c_str(), c.id, c.x, c.y, c.width, c.height, static_cast<unsigned long>(c.style));
    return text;
}

bool Matches(const dialogtemplate::Control& c, const ExpectedControl& e)
{
    const DWORD required = WS_CHILD | WS_VISIBLE | e.style;
    return c.windowClass == e.windowClass && (!e.text || c.text == e.text) && (e.id == AnyId || c.id == e.id) &&
           c.x == e.x && c.y == e.y && c.width == e.width && c.height == e.height &&
           (e.kind == AnyKind || static_cast<int>(c.style & 0x1F) == e.kind) && (c.style & required) == required;
}

// Both dialogs as the program stores them, in U.S. English: frame, caption, font and controls.
void CheckTemplates(const std::wstring& program)
{
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    Check(module != nullptr, "Tessel opened for its resources");
    if (!module) return;
    for (const ExpectedDialog& expected : Dialogs) {
        std::printf("dialog %u\n", expected.id);
        HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(expected.id),
                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        dialogtemplate::Dialog dialog;
        const bool read = bytes && dialogtemplate::Read(static_cast<const BYTE*>(bytes), SizeofResource(module, found), dialog);
        Check(read, "dialog template found in language 1033 and read whole");
        if (!read) continue;
        Check(dialog.caption == expected.caption, "caption");
        Check(dialog.width == expected.width && dialog.height == expected.height, "size in dialog units");
        Check(dialog.style == expected.style && dialog.exStyle == expected.exStyle, "styles and extended styles");
        Check(dialog.font == L"MS Shell Dlg" && dialog.pointSize == 8, "font MS Shell Dlg at 8 points");
        Check(dialog.menu.empty() && dialog.windowClass.empty(), "no menu, the standard dialog class");
        Check(dialog.controls.size() == expected.controls.size(), "number of controls");
        for (std::size_t i = 0; i < dialog.controls.size() && i < expected.controls.size(); ++i) {
            if (Matches(dialog.controls[i], expected.controls[i])) continue;
            std::printf("control %zu is %s\n", i + 1, Describe(dialog.controls[i]).c_str());
            Check(false, "control as expected");
        }
    }
    FreeLibrary(module);
}

enum class Ending { OkButton, EscapeKey, CloseCommand };

void RunOnce(const std::wstring& program, Ending ending)
{
    PROCESS_INFORMATION info{};
    if (!StartProgram(program, info)) {
        Check(false, "Tessel started");
        return;
    }
    const DWORD process = info.dwProcessId;
    // The dialog manager shows a modal dialog normally once more when its loop first finds the
    // queue empty, undoing a minimise that came before: drive Tessel once it has waited for input.
    Check(WaitForInputIdle(info.hProcess, 20000) == 0, "Tessel waits for input");
    HWND main = WaitForDialog({MainTitle, process});
    Check(main != nullptr, "main dialog Vexa Test App appeared");
    if (main) {
        CheckMainDialog(main);
        if (ending == Ending::OkButton) {
            ChooseLastSystemMenuItem(main);
            HWND about = WaitForDialog({AboutTitle, process}, 5000);
            CheckAboutBox(about, main, "the system menu's last item");
            if (about) CloseAbout(about, main, process);
        }
        // The low four bits of a system command are the system's; only the rest names the command.
        PostMessageW(main, WM_SYSCOMMAND, CommandAbout | 0x0003, 0);
        HWND about = WaitForDialog({AboutTitle, process}, 5000);
        CheckAboutBox(about, main, "WM_SYSCOMMAND 0x0013");
        if (about) CloseAbout(about, main, process);
        PostMessageW(main, WM_SYSCOMMAND, 0x0020, 0);
        Sleep(500);
        Check(FindDialog({AboutTitle, process}) == nullptr, "another command opens no About box");
        if (ending == Ending::OkButton) CheckMinimisedPaint(main);

        switch (ending) {
        case Ending::OkButton:
            Send(GetDlgItem(main, IDOK), BM_CLICK, 0, 0);
            break;
        case Ending::EscapeKey:
            PostMessageW(GetDlgItem(main, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case Ending::CloseCommand:
            PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
    }
    Check(WaitForExit(info) == 0, "Tessel ended with exit code 0");
}

int RunScenario(const std::wstring& program)
{
    const struct {
        Ending ending;
        const char* name;
    } endings[] = {{Ending::OkButton, "OK"}, {Ending::EscapeKey, "Escape"}, {Ending::CloseCommand, "close command"}};
    CheckTemplates(program);
    for (const auto& e : endings) {
        std::printf("-- ended by %s\n", e.name);
        RunOnce(program, e.ending);
    }
    // Nothing is stored: no profile key of any kind.
    HKEY key = nullptr;
    const bool stored = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Local AppWizard-Generated Applications", 0,
                                      KEY_READ, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    Check(!stored, "no registry key written");
    std::printf(Failures() == 0 ? "Tessel: all checks passed\n" : "Tessel: %d checks failed\n", Failures());
    return Failures() == 0 ? 0 : 1;
}

// Starts Tessel and leaves it running once its main dialog is up.
int Start(const std::wstring& program)
{
    PROCESS_INFORMATION info{};
    if (!StartProgram(program, info)) return 1;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return WaitForDialog({MainTitle, info.dwProcessId}) ? 0 : 1;
}

// Single steps on a running Tessel; each waits until its effect is visible. "ok" returns
// Tessel's exit code.
int Step(const std::wstring& step)
{
    HWND main = WaitForDialog({MainTitle});
    if (!main) return 1;
    if (step == L"about") {
        PostMessageW(main, WM_SYSCOMMAND, CommandAbout, 0);
        return WaitForDialog({AboutTitle}, 5000) ? 0 : 1;
    }
    if (step == L"close-about") {
        HWND about = FindDialog({AboutTitle});
        if (about) PostMessageW(about, WM_COMMAND, IDOK, 0);
        return WaitUntilGone({AboutTitle}) ? 0 : 1;
    }
    if (step == L"ok") {
        DWORD processId = 0;
        GetWindowThreadProcessId(main, &processId);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (!process) return 1;
        PostMessageW(main, WM_COMMAND, IDOK, 0);
        DWORD code = 99;
        if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code)) code = 98;
        CloseHandle(process);
        return static_cast<int>(code);
    }
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"run") return RunScenario(argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"start") return Start(argv[2]);
    if (argc == 2) return Step(argv[1]);
    std::fprintf(stderr, "usage: TesselDriver run TESSEL.EXE | start TESSEL.EXE | about | close-about | ok\n");
    return 2;
}
