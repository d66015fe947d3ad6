// The Win32 dialog, driven from a second thread as a user would drive it, and template 300
// as Packwright.exe carries it.
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "text/Texts.h"
#include "platform/Utf.h"
#include "formats/ResourceImage.h"
#include "support/FormatStatusPrint.h"
#include "support/ScratchFolder.h"
#include "support/WindowDriver.h"
#include "ui/InteractiveGenerator.h"
#include "ui/MainDialogLayout.h"

namespace {

namespace fs = std::filesystem;
using namespace dialog;

// The generator the in-process tests drive. The dialog comes from LinkedUserInterface(), and only
// the instance check differs from the base class.
class TestGenerator final : public InteractiveGenerator {
public:
    TestGenerator() : InteractiveGenerator(LinkedUserInterface()) {}
    // The machine-wide mutex would make test processes running side by side refuse each other.
    int CheckSingleInstance() override { return 1; }
};

std::wstring W(const std::u16string& text) { return ToWide(text); }

// Sends WM_GETTEXT because GetWindowText cannot read controls of another process, and
// ProgramRunTest reads the dialog of a started program. The call waits for the window's thread to
// answer. A null window leaves the zeroed buffer alone and gives an empty string; longer texts are
// cut at 2047 characters.
std::wstring WindowText(HWND window)
{
    wchar_t buffer[2048] = {};
    SendMessageW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

std::wstring ClassName(HWND window)
{
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

// Carries the test into the enumeration callback and the result back out through the one LPARAM.
// It points at the caller's function object, which is fine because the enumeration finishes before
// the caller goes on.
struct WindowSearch {
    std::function<bool(HWND)>* wanted;
    HWND found;
};

BOOL CALLBACK Consider(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<WindowSearch*>(context);
    // Visibility is tested first, so the predicate never sees a hidden window. Returning FALSE
    // below ends the enumeration, so the first match in enumeration order wins.
    if (IsWindowVisible(window) && (*search->wanted)(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits up to ten seconds for a visible top-level window that passes the test, among the
// windows of one thread, or of every thread when `thread` is 0.
HWND WaitForWindow(DWORD thread, std::function<bool(HWND)> wanted)
{
    // 1000 passes with a sleep of 10 ms make the ten seconds; the time spent in the predicate
    // comes on top.
    for (int tries = 0; tries < 1000; ++tries) {
        WindowSearch search = {&wanted, nullptr};
        if (thread)
            EnumThreadWindows(thread, Consider, reinterpret_cast<LPARAM>(&search));
        else
            EnumWindows(Consider, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// Gives 0 for a window that has gone in the meantime, which matches no started program.
DWORD ProcessOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Told by the caption, because message boxes and file choosers share the class #32770 with the
// dialog.
bool IsMainDialog(HWND window) { return WindowText(window) == L"Package Installer Configuration"; }

// What a message box showed, copied before it was answered. The owner is null both for a box
// without an owner and when no box came; the text "<no box>" tells the second case apart.
struct SeenBox {
    std::wstring text;
    std::wstring caption;
    HWND owner;
};

// Waits for a message box of the thread (or of the process, with `process` set), notes what it
// says and answers it with OK.
SeenBox AnswerBox(DWORD thread, DWORD process = 0)
{
    // With a thread of 0 every window on the desktop is considered, so the caller must then pass a
    // process to keep the search to its own program.
    const HWND box = WaitForWindow(thread, [process](HWND w) {
        return ClassName(w) == L"#32770" && !IsMainDialog(w) && (!process || ProcessOf(w) == process);
    });
    if (!box) return {L"<no box>", L"", nullptr};
    // 0xFFFF is the control id of the text in a message box. Everything is read before OK is
    // posted, since the box is destroyed once it handles that.
    SeenBox seen = {WindowText(GetDlgItem(box, 0xFFFF)), WindowText(box), GetWindow(box, GW_OWNER)};
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return seen;
}

// The tool-tip control of the thread (a hidden top-level window).
HWND FindToolTip(DWORD thread)
{
    HWND tips = nullptr;
    // WaitForWindow is no help here, as Consider skips hidden windows. This looks once, without
    // waiting, and gives null when the thread has no tip control.
    EnumThreadWindows(
        thread,
        [](HWND w, LPARAM found) -> BOOL {
            if (ClassName(w) != TOOLTIPS_CLASSW) return TRUE;
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tips));
    return tips;
}

// Answers a chooser with OK or Cancel and waits until it has gone.
void CloseChooser(HWND chooser, int button)
{
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    // Waits at most 200 times 10 ms, two seconds. The wait matters to callers that look for the
    // next chooser, because one that is still closing would pass the same search.
    for (int i = 0; i < 200 && IsWindow(chooser); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Posts the notification a clicked button sends: id in the low word, BN_CLICKED in the high word,
// the button's handle as lParam. It must be posted, because a handler that opens a box or chooser
// would otherwise hold the driver thread, which is the one that has to answer it.
void Press(HWND dialogWindow, int id)
{
    PostMessageW(dialogWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialogWindow, id)));
}

// Posted so that the keys pass through the message loop, where dialog handling turns Enter and
// Escape into commands. A sent message would go straight to the control's window procedure and
// skip that.
void Key(HWND control, WPARAM key)
{
    PostMessageW(control, WM_KEYDOWN, key, 1);
    // The lParam of a key release: repeat count 1, with bit 30 (key was down) and bit 31 (key goes
    // up) set.
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

// Sent, not posted: the control holds the new text on return, and the string need only live for
// the call. The system carries WM_SETTEXT across processes, so this also works on the started
// program.
void SetText(HWND dialogWindow, int id, const std::wstring& text)
{
    SendMessageW(GetDlgItem(dialogWindow, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Waits until the main thread has handled everything posted so far.
void Settle(HWND dialogWindow) { SendMessageW(dialogWindow, WM_NULL, 0, 0); }

// The dialog's pixels as a 24-bit bitmap file, read back from the screen.
bool SaveScreenshot(HWND window, const fs::path& file)
{
    fs::create_directories(file.parent_path());
    return windowdriver::SaveScreenshot(window, file.wstring());
}

// Gives each test a folder of its own with an existing package, Notes.qpk, and an empty target
// folder, out. Tests start the dialog through RunDialog and work it from the driver thread.
class Win32DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder / "out");
        package = folder / "Notes.qpk";
        std::ofstream(package, std::ios::binary) << "package";
    }
    void TearDown() override { generator.Close(); }

    // Runs Init on this thread while `drive` works the dialog from another.
    int RunDialog(TestGenerator& g, std::function<void(HWND)> drive)
    {
        // Taken here because this thread will own the dialog; inside the lambda the call would
        // name the driver thread.
        const DWORD uiThread = GetCurrentThreadId();
        // The driver has to run before Init is called, since Init keeps this thread busy while the
        // dialog is open. Until the dialog shows up, the driver polls for it.
        std::thread driver([&] {
            const HWND d = WaitForWindow(uiThread, IsMainDialog);
            if (!d) {
                ADD_FAILURE() << "the dialog did not appear";
                return;
            }
            drive(d);
        });
        const int result = g.Init(u"");
        // The lambda refers to locals of this function, so the thread must end before they do. The
        // join also lets tests read what their drive function stored in captured variables.
        driver.join();
        return result;
    }

    // Declared before folder, whose initialiser asks it for the path; members are initialised in
    // the order of declaration.
    ScratchFolder scratch;
    fs::path folder{scratch.Path()};
    fs::path package;
    TestGenerator generator;
};

TEST_F(Win32DialogTest, OpensWithTextsTipsAndFocusOnThePackage)
{
    const DWORD uiThread = GetCurrentThreadId();
    const int result = RunDialog(generator, [&](HWND d) {
        // The expected texts come from the layout table and the text resources, so a change of
        // wording needs no change here.
        for (const ControlText& entry : InitialTexts)
            EXPECT_EQ(WindowText(GetDlgItem(d, entry.control)), W(LoadText(entry.text))) << entry.control;
        for (int id : {PackageBrowse, TargetBrowse, IconBrowse}) EXPECT_EQ(WindowText(GetDlgItem(d, id)), L"...");
        // GetFocus would answer only for the calling thread, and this code runs on the driver, so
        // the focus of the dialog's thread is asked for by thread id.
        GUITHREADINFO focus = {};
        focus.cbSize = sizeof focus;
        GetGUIThreadInfo(uiThread, &focus);
        EXPECT_EQ(focus.hwndFocus, GetDlgItem(d, PackageEdit));
        EXPECT_TRUE(GetWindowLongW(d, GWL_EXSTYLE) & WS_EX_APPWINDOW);

        // One tool per edit, whole-window tools, in the order the dialog added them.
        const HWND tips = FindToolTip(uiThread);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(GetWindow(tips, GW_OWNER), d);
        // Asserted before the loop, so that each index below names an existing tool.
        ASSERT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), LRESULT(std::size(ToolTips)));
        for (std::size_t i = 0; i < std::size(ToolTips); ++i) {
            wchar_t text[512] = {};
            TOOLINFOW tool = {};
            // The structure's size without its last member, which older versions of the common
            // controls accept too.
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            // The control writes the text through this pointer. That works only because the dialog
            // lives in the test's own process; the system does not carry pointers in tool-tip
            // messages to another one.
            tool.lpszText = text;
            ASSERT_TRUE(SendMessageW(tips, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)));
            // With TTF_IDISHWND set, uId holds a window handle and not a number, hence the cast.
            EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), GetDlgItem(d, ToolTips[i].control)) << i;
            EXPECT_TRUE(tool.uFlags & TTF_IDISHWND);
            EXPECT_EQ(std::wstring(text), W(LoadText(ToolTips[i].text))) << i;
        }
        // Icon 200 as the big and the small icon, and as the dragged icon.
        const LRESULT icon = SendMessageW(d, WM_GETICON, ICON_BIG, 0);
        // Checked first, because the two comparisons below would also pass if all three answers
        // were 0.
        EXPECT_NE(icon, 0);
        EXPECT_EQ(SendMessageW(d, WM_GETICON, ICON_SMALL, 0), icon);
        EXPECT_EQ(SendMessageW(d, WM_QUERYDRAGICON, 0, 0), icon);

        // The picture for the documentation, with entries a user might make.
        const std::pair<int, const wchar_t*> sample[] = {
            {PackageEdit, L"C:\\Packages\\Notes.qpk"}, {TargetEdit, L"C:\\Installers"},
            {FileNameEdit, L"NotesSetup.exe"}, {DisplayNameEdit, L"Notes"}, {VersionEdit, L"1.2.0.0"},
            {IconEdit, L"C:\\Packages\\notes.ico"},
        };
        for (const auto& [id, text] : sample) SetText(d, id, text);
        Settle(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the frame paint
        // The picture is a by-product: its result is not checked, so a failed screenshot does not
        // fail the test.
        SaveScreenshot(d, fs::path(TEST_BINARY_DIR) / "screenshots" / "dialog-windows.bmp");
        Key(GetDlgItem(d, PackageEdit), VK_ESCAPE);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(Win32DialogTest, EnterGeneratesAndARefusalKeepsTheEntries)
{
    const DWORD uiThread = GetCurrentThreadId();
    // The fixture creates only out, so this folder does not exist and the first attempt must be
    // refused.
    const std::wstring missing = (folder / "nowhere").wstring();
    HWND shown = nullptr;
    SeenBox refusal;
    const int result = RunDialog(generator, [&](HWND d) {
        shown = d;
        SetText(d, PackageEdit, package.wstring());
        SetText(d, TargetEdit, missing);
        SetText(d, VersionEdit, L"1.0.0.0");
        // Enter is pressed in the version field here and in the display name field later, to show
        // that it generates from an edit and not only from the button.
        Key(GetDlgItem(d, VersionEdit), VK_RETURN);
        refusal = AnswerBox(uiThread);
        Settle(d);
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(WindowText(GetDlgItem(d, TargetEdit)), missing);
        EXPECT_EQ(WindowText(GetDlgItem(d, PackageEdit)), package.wstring());
        // A refused attempt must not fill in a name of its own either; the field stays as empty as
        // the user left it.
        EXPECT_EQ(WindowText(GetDlgItem(d, FileNameEdit)), L"");

        SetText(d, TargetEdit, (folder / "out").wstring());
        Key(GetDlgItem(d, DisplayNameEdit), VK_RETURN);
    });
    // Init gives 1 when the entries were accepted for generating and 0 when the dialog was left
    // without that.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(refusal.text, W(FormatMessageId(TextId::TargetFolderNotFoundMessage, {FromWide(missing)})));
    EXPECT_EQ(refusal.caption, L"Packwright Error");
    EXPECT_EQ(refusal.owner, shown);
    EXPECT_FALSE(IsWindow(shown));  // closed before the build starts

    SeenBox success;
    // ReportSuccess shows its box on this thread and returns once it is answered, so the answering
    // thread has to be started first. It searches the windows of uiThread, which is this thread.
    // The join comes before success is read.
    std::thread answer([&] { success = AnswerBox(uiThread); });
    generator.ReportSuccess();
    answer.join();
    EXPECT_EQ(success.caption, L"Packwright");
    EXPECT_EQ(success.owner, nullptr);
    // The file name field was left empty, so the name comes from the package: Notes.qpk gives
    // Notes.exe in the target folder.
    EXPECT_EQ(success.text, L"Successfully generated \"" + (folder / "out").wstring() + L"\\Notes.exe\".");
}

TEST_F(Win32DialogTest, EscapeCancelAndTheCloseBoxEndWithoutGenerating)
{
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"Escape", [](HWND d) { Key(GetDlgItem(d, FileNameEdit), VK_ESCAPE); }},
        {"Cancel", [](HWND d) { Press(d, CancelButton); }},
        {"close box", [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& [label, way] : ways) {
        SCOPED_TRACE(label);
        // A new generator for each way out, so nothing carries over from the previous run.
        // TearDown closes only the fixture's generator, so this one is closed at the end of the
        // pass.
        TestGenerator caseGenerator;
        EXPECT_EQ(RunDialog(caseGenerator, [&](HWND d) {
            SetText(d, PackageEdit, package.wstring());
            way(d);
        }), 0);
        caseGenerator.Close();
    }
}

TEST_F(Win32DialogTest, HoveringAnEditShowsItsTipAndButtonsShowNone)
{
    const DWORD uiThread = GetCurrentThreadId();
    RunDialog(generator, [&](HWND d) {
        const HWND tips = FindToolTip(uiThread);
        ASSERT_NE(tips, nullptr);
        // The pointer rests on a control: the loop relays the moves to the tip control.
        // Waits up to `patience` tenths of seconds for a tip; the tip's own delay is half a second.
        const auto hover = [&](int id, int patience) {
            RECT box;
            GetWindowRect(GetDlgItem(d, id), &box);
            const POINT centre = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
            // The real pointer is moved as well, so that its position agrees with the posted move.
            // The move itself needs client coordinates, hence the conversion below.
            SetCursorPos(centre.x, centre.y);
            POINT local = centre;
            ScreenToClient(GetDlgItem(d, id), &local);
            // One move: every further one would start the tip's delay again.
            PostMessageW(GetDlgItem(d, id), WM_MOUSEMOVE, 0, MAKELPARAM(local.x, local.y));
            // Five looks of 20 ms make a tenth of a second. A patience of 50 gives 250 looks or 5
            // seconds; 15 gives 75 looks or 1.5 seconds, three times the tip's delay.
            for (int i = 0; i < patience * 5; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                TOOLINFOW tool = {};
                tool.cbSize = TTTOOLINFOW_V2_SIZE;
                if (IsWindowVisible(tips) && SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
                    return reinterpret_cast<HWND>(tool.uId);
            }
            // Spelled as HWND because both returns of the lambda must deduce the same type.
            return HWND(nullptr);
        };
        // The edits go first: they show that hover does notice a tip, which gives the silence of
        // the buttons below its meaning.
        for (const ControlText& tip : ToolTips)
            EXPECT_EQ(hover(tip.control, 50), GetDlgItem(d, tip.control)) << tip.control;
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (int id : {int(PackageBrowse), int(TargetBrowse), int(IconBrowse), int(GenerateButton)})
            EXPECT_EQ(hover(id, 15), nullptr) << id;
        Press(d, CancelButton);
    });
}

// Counted in the hook on the dialog's thread and read on the driver thread, hence atomic. It
// stands at namespace scope because a hook procedure gets no context pointer.
std::atomic<int> iconBackgrounds{0};

// Sees messages sent to windows of the hooked thread before their window procedures do. Only with
// HC_ACTION does lParam point to a CWPSTRUCT, so the code is tested first; the message is passed
// on in either case.
LRESULT CALLBACK CountIconBackgrounds(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && reinterpret_cast<CWPSTRUCT*>(lParam)->message == WM_ICONERASEBKGND) ++iconBackgrounds;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Win32DialogTest, MinimisedDialogPaintsItsIcon)
{
    const DWORD uiThread = GetCurrentThreadId();
    // The module is null because the hook covers one thread of this process and its procedure
    // lives in the same process.
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountIconBackgrounds, nullptr, uiThread);
    ASSERT_NE(hook, nullptr);
    iconBackgrounds = 0;
    EXPECT_EQ(RunDialog(generator,
                        [&](HWND d) {
                            PostMessageW(d, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                            for (int i = 0; i < 200 && !IsIconic(d); ++i)
                                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            ASSERT_TRUE(IsIconic(d));
                            // Whether wine repaints a minimised window on its own varies; ask for the paint.
                            // Minimised, it erases with WM_ICONERASEBKGND and draws the icon.
                            const int before = iconBackgrounds;
                            // Sent, so the painting, and with it the counting, is over when the
                            // call returns.
                            SendMessageW(d, WM_PAINT, 0, 0);
                            // Greater, not exactly one more, since a repaint of the window's own
                            // accord may be counted as well.
                            EXPECT_GT(iconBackgrounds.load(), before);
                            Press(d, CancelButton);
                        }),
              0);
    UnhookWindowsHookEx(hook);
}

TEST_F(Win32DialogTest, BrowseForThePackageUsesTheQpkFilterAndExtension)
{
    const DWORD uiThread = GetCurrentThreadId();
    RunDialog(generator, [&](HWND d) {
        const auto chooser = [&] {
            // Any visible dialog-class window of the thread except the main dialog counts,
            // whatever its caption.
            return WaitForWindow(uiThread, [d](HWND w) { return ClassName(w) == L"#32770" && w != d; });
        };
        // The field is filled first, so that the empty file name checked below shows that its text
        // is not handed to the chooser.
        SetText(d, PackageEdit, L"typed.qpk");
        Press(d, PackageBrowse);
        HWND open = chooser();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(GetWindow(open, GW_OWNER), d);
        // cmb1 is the file type list, so its text is the selected filter.
        EXPECT_EQ(WindowText(GetDlgItem(open, cmb1)), L"qpk Files (*.qpk)");
        // Newer choosers hold the file name in the combo box cmb13, older ones in the edit edt1;
        // whichever exists is used.
        HWND name = GetDlgItem(open, cmb13) ? GetDlgItem(open, cmb13) : GetDlgItem(open, edt1);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(WindowText(name), L"");  // no initial file name
        // Typed without extension: the default extension completes it.
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((folder / "Notes").wstring().c_str()));
        CloseChooser(open, IDOK);
        Settle(d);
        // Typed as Notes in the scratch folder, returned as Notes.qpk, the file the fixture
        // created.
        EXPECT_EQ(WindowText(GetDlgItem(d, PackageEdit)), package.wstring());

        // Cancelled: the field stays.
        SetText(d, IconEdit, L"typed.ico");
        Press(d, IconBrowse);
        open = chooser();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(WindowText(GetDlgItem(open, cmb1)), L"Icon Files (*.ico)");
        CloseChooser(open, IDCANCEL);
        Settle(d);
        EXPECT_EQ(WindowText(GetDlgItem(d, IconEdit)), L"typed.ico");

        // The folder browser, owned by the dialog; cancelled.
        SetText(d, TargetEdit, L"typed folder");
        Press(d, TargetBrowse);
        open = chooser();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(GetWindow(open, GW_OWNER), d);
        CloseChooser(open, IDCANCEL);
        Settle(d);
        EXPECT_EQ(WindowText(GetDlgItem(d, TargetEdit)), L"typed folder");
        Press(d, CancelButton);
    });
}

// A path of the build host as wine shows it.
fs::path HostPath(std::string path)
{
    // Wine shows the host's root as drive Z:, so /build/Packwright.exe becomes
    // Z:\build\Packwright.exe. A path without a leading slash only has its slashes turned.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return fs::path(path);
}

// Packwright.exe itself, started without arguments from a folder of its own.
class ProgramRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The program is copied so that the settings it reads and writes lie in the scratch folder
        // and the build folder stays untouched.
        const fs::path built = HostPath(PACKWRIGHT_EXE);
        fs::copy_file(built, folder / "Packwright.exe");
        fs::copy_file(built.parent_path() / "PackageInstaller.exe", folder / "PackageInstaller.exe");
        fs::create_directories(folder / "out");
        std::ofstream(folder / "Notes.qpk", std::ios::binary) << marker;
        // The target file name is left empty so that the program has to derive it. The German
        // display name has no field in the dialog; the generate test uses it to see that saving
        // keeps such entries.
        settingsText = "<PackageInstallerGenerator><installer sourceFile=\"" + (folder / "Notes.qpk").string() +
                       "\" targetPath=\"" + (folder / "out").string() +
                       "\" targetFile=\"\"><displayName>Notes</displayName><version>1.2.0.0</version>"
                       "<i18n><location lcid=\"1031\"><displayName>Notizen</displayName></location></i18n>"
                       "</installer></PackageInstallerGenerator>";
        std::ofstream(folder / "GenSettings.xml", std::ios::binary) << settingsText;
    }

    // Starts the program, lets `drive` work its dialog, and returns the exit code.
    DWORD Run(std::function<void(HWND, DWORD)> drive)
    {
        // CreateProcessW may write to the command line, so it gets a modifiable string. The quotes
        // keep a path with spaces in one piece.
        std::wstring commandLine = L"\"" + (folder / "Packwright.exe").wstring() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.wstring().c_str(),
                            &startup, &started)) {
            ADD_FAILURE() << "cannot start the program";
            return 999;
        }
        const DWORD process = started.dwProcessId;
        // The process is compared first, which spares the windows of other programs the text
        // request in IsMainDialog.
        const HWND d = WaitForWindow(0, [process](HWND w) { return ProcessOf(w) == process && IsMainDialog(w); });
        if (d)
            drive(d, process);
        else
            ADD_FAILURE() << "the dialog did not appear";
        // 999 stands for no exit code and 998 for a program that had to be ended. Neither is 0, so
        // the caller's check on the code fails too.
        DWORD code = 999;
        if (WaitForSingleObject(started.hProcess, 20000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(started.hProcess, 998);
        }
        GetExitCodeProcess(started.hProcess, &code);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return code;
    }

    std::string Settings() { return ScratchFolder::Read((folder / "GenSettings.xml").u16string()); }

    const std::string marker = "package bytes that the installer must carry";
    ScratchFolder scratch;
    fs::path folder{scratch.Path()};
    std::string settingsText;
};

TEST_F(ProgramRunTest, OpensFromTheStoredSettingsAndCancelsWithoutSaving)
{
    const DWORD code = Run([&](HWND d, DWORD process) {
        EXPECT_EQ(WindowText(GetDlgItem(d, PackageEdit)), (folder / "Notes.qpk").wstring());
        EXPECT_EQ(WindowText(GetDlgItem(d, TargetEdit)), (folder / "out").wstring());
        EXPECT_EQ(WindowText(GetDlgItem(d, FileNameEdit)), L"");
        EXPECT_EQ(WindowText(GetDlgItem(d, DisplayNameEdit)), L"Notes");
        EXPECT_EQ(WindowText(GetDlgItem(d, VersionEdit)), L"1.2.0.0");

        // A refusal, answered; then Escape.
        SetText(d, VersionEdit, L"1.2");
        Key(GetDlgItem(d, VersionEdit), VK_RETURN);
        const SeenBox refusal = AnswerBox(0, process);
        EXPECT_EQ(refusal.text, W(LoadText(TextId::VersionFormatMessage)));
        EXPECT_EQ(refusal.caption, L"Packwright Error");
        EXPECT_EQ(refusal.owner, d);
        EXPECT_EQ(WindowText(GetDlgItem(d, VersionEdit)), L"1.2");
        Key(GetDlgItem(d, VersionEdit), VK_ESCAPE);
    });
    EXPECT_EQ(code, 0u);
    // The file must be unchanged byte for byte, although the version field was edited before the
    // dialog was left.
    EXPECT_EQ(Settings(), settingsText);
    EXPECT_FALSE(fs::exists(folder / "out" / "Notes.exe"));
}

TEST_F(ProgramRunTest, GenerateBuildsTheInstallerAndEndsWithTheSuccessBox)
{
    SeenBox success;
    const DWORD code = Run([&](HWND d, DWORD process) {
        SetText(d, VersionEdit, L"2.0.0.0");
        Press(d, GenerateButton);
        // The box appears only after the build, so the ten seconds of the wait include the
        // building.
        success = AnswerBox(0, process);
        EXPECT_FALSE(IsWindow(d));  // the dialog closed before the build
    });
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(success.caption, L"Packwright");
    EXPECT_EQ(success.owner, nullptr);
    EXPECT_EQ(success.text, L"Successfully generated \"" + (folder / "out").wstring() + L"\\Notes.exe\".");
    const std::string installer = ScratchFolder::Read((folder / "out" / "Notes.exe").u16string());
    // Finding the marker as it stands means the installer holds the package's bytes unaltered.
    EXPECT_NE(installer.find(marker), std::string::npos);
    const std::string saved = Settings();
    // The edited version, the file name derived from the package, and the translation the dialog
    // does not show.
    for (const char* expected : {"2.0.0.0", "Notes.exe", "Notizen"})
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << " in " << saved;
}

// Template 300 as the program carries it, read from its bytes.
class DialogTemplateReader {
public:
    // Keeps the pointer without copying, so the buffer must outlive the reader.
    DialogTemplateReader(const std::uint8_t* bytes, std::size_t size) : bytes(bytes), size(size) {}
    // Reads a little-endian word: the bytes 17 01 give 0x17 + 0x100 = 279, the dialog's width.
    // Past the end it gives 0, clears ok and stays where it is.
    std::uint16_t U16()
    {
        if (!Need(2)) return 0;
        const auto value = std::uint16_t(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    }
    std::uint32_t U32()
    {
        // The low word is read in a statement of its own, because the order of two calls within
        // one expression is not fixed.
        const std::uint32_t low = U16();
        return low | std::uint32_t(U16()) << 16;
    }
    // A name or an ordinal (0xFFFF followed by the number).
    std::wstring SzOrOrdinal()
    {
        std::wstring text;
        std::uint16_t first = U16();
        // The words FFFF 0080 give "#128", the button class. A first word of 0 falls through to an
        // empty string.
        if (first == 0xFFFF) return L"#" + std::to_wstring(U16());
        while (first && ok) {
            text += wchar_t(first);
            first = U16();
        }
        return text;
    }
    // Rounds up to the next multiple of four, counted from the start of the template: 5 becomes 8,
    // 8 stays 8.
    void Align4() { at = (at + 3) & ~std::size_t(3); }
    bool Skip(std::size_t n) { return Need(n) ? (at += n, true) : false; }
    bool ok = true;

private:
    // Once false, ok stays false, so later reads fail as well and a single check at the end covers
    // the whole walk.
    bool Need(std::size_t n) { return ok = ok && at + n <= size; }
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
};

TEST(DialogTemplate, ProgramCarriesTheDesignedTemplate)
{
    // Read with our own PE reader, and the loader's view must be the same bytes.
    const std::wstring program = HostPath(PACKWRIGHT_EXE).wstring();
    ResourceImage resources;
    ASSERT_EQ(resources.Load(FromWide(program)), FormatStatus::Ok) << "cannot read " << PACKWRIGHT_EXE;
    const ResourceData* entry = resources.Find(ResourceKey::Id(5), ResourceKey::Id(TemplateId));  // RT_DIALOG
    ASSERT_NE(entry, nullptr);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(resources.ReadBytes(*entry, bytes));
    // Mapped as data only: the resources can be read, but none of the program's code runs.
    const HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(TemplateId), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // Points into the mapped image, so it is valid only until FreeLibrary at the end of the test.
    const auto* loaded = static_cast<const std::uint8_t*>(LockResource(LoadResource(image, found)));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(loaded, loaded + SizeofResource(image, found)));
    DialogTemplateReader read(bytes.data(), bytes.size());

    EXPECT_EQ(read.U16(), 1);       // DLGTEMPLATEEX version
    EXPECT_EQ(read.U16(), 0xFFFF);  // and signature
    read.U32();                     // help id
    EXPECT_EQ(read.U32(), DWORD(WS_EX_APPWINDOW));
    EXPECT_EQ(read.U32(), DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                DS_FIXEDSYS));
    const int count = read.U16();
    // The calls in a braced list run from left to right, so the four words arrive as x, y, width
    // and height.
    const int frame[] = {read.U16(), read.U16(), read.U16(), read.U16()};
    EXPECT_EQ(std::vector<int>(frame, frame + 4), (std::vector<int>{0, 0, 279, 194}));
    EXPECT_EQ(read.SzOrOrdinal(), L"");  // no menu
    EXPECT_EQ(read.SzOrOrdinal(), L"");  // the standard dialog class
    read.SzOrOrdinal();                  // caption, replaced when the dialog opens
    EXPECT_EQ(read.U16(), 8);            // points
    read.U16();                          // weight
    read.Skip(2);                        // italic, charset
    EXPECT_EQ(read.SzOrOrdinal(), L"MS Shell Dlg");

    struct Item {
        int id;
        const wchar_t* kind;  // ordinal class: 0x80 button, 0x81 edit, 0x82 static
        int x, y, cx, cy;
        const wchar_t* text;
        DWORD style;          // bits the control must have beyond WS_CHILD | WS_VISIBLE
    };
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, push = WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD label = SS_LEFT | WS_GROUP;
    // In template order, which is also the tab order of the dialog; moving a control in the
    // template means moving its row here.
    const Item expected[] = {
        {402, L"#129", 103, 14, 131, 14, L"", edit},           {403, L"#128", 246, 14, 26, 14, L"...", push},
        {405, L"#129", 103, 38, 131, 14, L"", edit},           {406, L"#128", 246, 38, 26, 14, L"...", push},
        {411, L"#129", 103, 62, 131, 14, L"", edit},           {415, L"#129", 103, 86, 131, 14, L"", edit},
        {416, L"#129", 103, 108, 131, 14, L"", edit},          {408, L"#129", 103, 134, 131, 14, L"", edit},
        {409, L"#128", 246, 134, 26, 14, L"...", push},        {1, L"#128", 103, 171, 50, 16, L"Generate", push},
        {2, L"#128", 166, 171, 50, 16, L"Cancel", push},       {400, L"#130", 7, 17, 89, 9, L"QPK file:", label},
        {404, L"#130", 7, 41, 88, 9, L"Target folder:", label}, {407, L"#130", 7, 137, 89, 9, L"Installer icon:", label},
        {410, L"#130", 7, 65, 89, 9, L"Installer file name:", label},
        {412, L"#130", 7, 113, 88, 9, L"Installer version:", label},
        {414, L"#130", 7, 89, 89, 9, L"Installer display name:", label},
    };
    // A differing count would set the walk below against the wrong rows, so the test stops here.
    ASSERT_EQ(count, int(std::size(expected)));
    for (const Item& want : expected) {
        SCOPED_TRACE(want.id);
        // Each control entry starts on a four-byte boundary, and the texts before it can end at
        // any even offset.
        read.Align4();
        read.U32();  // help id
        read.U32();  // extended style
        const DWORD style = read.U32();
        const int box[] = {read.U16(), read.U16(), read.U16(), read.U16()};
        EXPECT_EQ(int(read.U32()), want.id);
        EXPECT_EQ(read.SzOrOrdinal(), want.kind);
        EXPECT_EQ(read.SzOrOrdinal(), want.text);
        // The size word is read first, so the skip starts just behind it.
        read.Skip(read.U16());  // creation data
        EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{want.x, want.y, want.cx, want.cy}));
        // Compares only the wanted bits, and further ones may be set. BS_PUSHBUTTON and SS_LEFT
        // are 0 and so demand nothing here, which is why the button type is checked separately
        // below.
        EXPECT_EQ(style & (want.style | WS_CHILD | WS_VISIBLE), want.style | WS_CHILD | WS_VISIBLE);
        if (std::wstring(want.kind) == L"#128") {
            EXPECT_EQ(style & BS_TYPEMASK, DWORD(BS_PUSHBUTTON));  // no default button
        } else if (std::wstring(want.kind) == L"#129") {
            // A multi-line edit claims the Enter key for itself, which would keep Enter from
            // generating.
            EXPECT_EQ(style & ES_MULTILINE, 0u);
        }
    }
    EXPECT_TRUE(read.ok);
    // The icon the dialog shows (wine answers WM_GETICON only within the process).
    EXPECT_NE(LoadIconW(image, MAKEINTRESOURCEW(IconGroupId)), nullptr);
    FreeLibrary(image);
}

} // namespace
