/*
 * Runs the installer's dialog from first check to exit code, with the writing done on a second
 * thread. RunInstallerWindow keeps one Window on its stack and hands it to WindowProcedure through
 * WM_INITDIALOG. Install prepares the folder and starts WriteInBackground, which posts progress
 * and then one final message; Finish answers that by joining the thread and then closing, showing
 * the result or going back to Ready. The controls are touched from the window's thread alone, and
 * the stage decides which commands count.
 */
#include "InstallerWindow.h"

#include <commctrl.h>
#include <objbase.h>

#include <atomic>

#include "ExitCodes.h"
#include "FolderPicker.h"
#include "TemplateIds.h"
#include "Texts.h"

namespace {

constexpr UINT MessageProgress = WM_APP + 1;  // wParam: permille written
constexpr UINT MessageDone = WM_APP + 2;      // wParam: the WriteResult
constexpr int ProgressRange = 1000;

enum class Stage { Ready, Writing, Done };

// Shared by the window and the write thread through a plain pointer, so it must outlive both;
// Finish waits for the thread before the dialog can end.
struct Window {
    const Package* package = nullptr;
    std::wstring packageName;
    std::wstring displayName;
    HWND dialog = nullptr;
    Stage stage = Stage::Ready;
    // Cancelled until an attempt fails or succeeds. A failure stays here, so closing the window
    // from Ready afterwards reports ExitFailed, not ExitCancelled.
    int exitCode = ExitCancelled;
    bool closeWhenDone = false;
    // What the running write works on; only the write thread reads them meanwhile.
    Folder folder;
    bool replace = false;
    std::atomic<bool> stop{false};
    HANDLE writer = nullptr;
    HFONT nameFont = nullptr;
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
};

HMODULE Self()
{
    return GetModuleHandleW(nullptr);
}

std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A length equal to the buffer size means the path was cut off, so the buffer doubles, 260
        // to 520 and on, until it fits.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// ProductVersion of the U.S. English Unicode table, the one the generator stamps.
std::wstring ProductVersion()
{
    const std::wstring path = ModulePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    // The size is in bytes: 1001 gives 500 + 1 = 501 wide characters, or 1002 bytes, so an odd
    // size still fits.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, buffer.data())) return {};
    void* value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(buffer.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value, &units) || units == 0)
        return {};
    std::wstring text(static_cast<const wchar_t*>(value), units);
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

std::wstring ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // One extra for the terminator GetWindowTextW writes; the second resize drops it, as the
    // returned count leaves it out.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetText(HWND dialog, int id, const std::wstring& text)
{
    SetDlgItemTextW(dialog, id, text.c_str());
}

int Box(const Window& w, const std::wstring& text, UINT style)
{
    return MessageBoxW(w.dialog, text.c_str(), w.displayName.c_str(), style);
}

// Stage changes go through here, so the controls and w.stage agree. Buttons are enabled before the
// focus moves, since a disabled control can't take it.
void ShowStage(Window& w, Stage stage)
{
    w.stage = stage;
    const bool ready = stage == Stage::Ready;
    EnableWindow(GetDlgItem(w.dialog, ControlChange), ready);
    SendDlgItemMessageW(w.dialog, ControlFolder, EM_SETREADONLY, !ready, 0);
    EnableWindow(GetDlgItem(w.dialog, IDOK), ready);
    ShowWindow(GetDlgItem(w.dialog, IDOK), stage == Stage::Done ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(w.dialog, IDCANCEL), TRUE);
    SetText(w.dialog, IDCANCEL, LoadText(stage == Stage::Done ? TextClose : TextCancel));
    // Enter installs, or closes once done; during the write the focus waits on Cancel.
    HWND next = GetDlgItem(w.dialog, ready ? IDOK : IDCANCEL);
    if (stage != Stage::Writing) SendMessageW(w.dialog, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(next)), 0);
    SendMessageW(w.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

// Runs on its own thread and reaches the window by posting only; a sent message could wait on a
// window thread that is itself waiting in Finish.
DWORD WINAPI WriteInBackground(void* data)
{
    auto& w = *static_cast<Window*>(data);
    const std::uint64_t size = w.package->size;
    int shown = -1;
    const WriteResult result =
        WritePackage(*w.package, w.folder.path, w.packageName, w.replace, [&](std::uint64_t written) {
            // With 1 MiB of 3 MiB written this is 1048576 * 1000 / 3145728 = 333. The product is
            // 64-bit, and an empty package counts as complete instead of dividing by zero.
            const int permille = size == 0 ? ProgressRange : static_cast<int>(written * ProgressRange / size);
            // Posts only when the value moves, so a large package can't flood the queue: at most
            // 1001 messages, for 0 to 1000.
            if (permille != shown) {
                shown = permille;
                PostMessageW(w.dialog, MessageProgress, static_cast<WPARAM>(permille), 0);
            }
            return !w.stop.load();
        });
    PostMessageW(w.dialog, MessageDone, static_cast<WPARAM>(result), 0);
    return 0;
}

// Checks the folder and asks about an existing file on the window's thread, then leaves the
// writing to WriteInBackground. Each early return leaves the stage at Ready, so the user can try
// again.
void Install(Window& w)
{
    std::wstring typed = ControlText(w.dialog, ControlFolder);
    while (!typed.empty() && typed.back() == L' ') typed.pop_back();
    while (!typed.empty() && typed.front() == L' ') typed.erase(0, 1);
    if (typed.empty()) {
        Box(w, LoadText(TextNoFolder), MB_OK | MB_ICONWARNING);
        SendMessageW(w.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(w.dialog, ControlFolder)), TRUE);
        return;
    }
    // Built from the typed text now, because EnsureFolder gives back an empty path when it fails.
    const std::wstring failed = Fill(LoadText(TextWriteFailed), {w.packageName, typed});
    w.folder = EnsureFolder(typed);
    if (w.folder.path.empty()) {
        w.exitCode = ExitFailed;
        SetText(w.dialog, ControlStatus, failed);
        Box(w, failed, MB_OK | MB_ICONERROR);
        return;
    }
    SetText(w.dialog, ControlFolder, w.folder.path);
    w.replace = false;
    const std::wstring target = JoinPath(w.folder.path, w.packageName);
    const DWORD existing = GetFileAttributesW(target.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) {
        // A folder of the package's name is never replaced.
        w.exitCode = ExitFailed;
        const std::wstring blocked = Fill(LoadText(TextWriteFailed), {w.packageName, w.folder.path});
        SetText(w.dialog, ControlStatus, blocked);
        Box(w, blocked, MB_OK | MB_ICONERROR);
        return;
    }
    if (existing != INVALID_FILE_ATTRIBUTES) {
        const std::wstring question = Fill(LoadText(TextReplace), {w.packageName, w.folder.path});
        // No is the default button. Declining leaves nothing to undo: a file already there means
        // EnsureFolder had no folder to make.
        if (Box(w, question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
        w.replace = true;
    }
    w.stop = false;
    SendDlgItemMessageW(w.dialog, ControlProgress, PBM_SETPOS, 0, 0);
    SetText(w.dialog, ControlStatus, Fill(LoadText(TextWriting), {w.packageName}));
    // Changed before the thread starts, so a second IDOK is ignored from here until Finish.
    ShowStage(w, Stage::Writing);
    w.writer = CreateThread(nullptr, 0, WriteInBackground, &w, 0, nullptr);
    // Without a thread the same message is posted, so Finish still removes the made folders and
    // returns to Ready; its wait is skipped as writer is null.
    if (!w.writer) PostMessageW(w.dialog, MessageDone, static_cast<WPARAM>(WriteResult::Failed), 0);
}

void Finish(Window& w, WriteResult result)
{
    if (w.writer) {
        // The thread has posted its last message and is about to return, so the wait is short. It
        // must be over before w is reused or goes out of scope.
        WaitForSingleObject(w.writer, INFINITE);
        CloseHandle(w.writer);
        w.writer = nullptr;
    }
    if (result == WriteResult::Written) {
        w.exitCode = ExitWritten;
        SendDlgItemMessageW(w.dialog, ControlProgress, PBM_SETPOS, ProgressRange, 0);
        SetText(w.dialog, ControlStatus, Fill(LoadText(TextWritten), {w.packageName, w.folder.path}));
        ShowStage(w, Stage::Done);
        // Cancel came too late to stop the write; the package is in place, so the window closes
        // with ExitWritten.
        if (w.closeWhenDone) EndDialog(w.dialog, w.exitCode);
        return;
    }
    RemoveMadeFolders(w.folder);
    if (result == WriteResult::Cancelled) {
        EndDialog(w.dialog, ExitCancelled);
        return;
    }
    // The user may choose another folder and try again, unless Cancel was pressed meanwhile; then
    // the window closes without a box.
    w.exitCode = ExitFailed;
    const std::wstring failed = Fill(LoadText(TextWriteFailed), {w.packageName, w.folder.path});
    SendDlgItemMessageW(w.dialog, ControlProgress, PBM_SETPOS, 0, 0);
    SetText(w.dialog, ControlStatus, failed);
    ShowStage(w, Stage::Ready);
    if (w.closeWhenDone) EndDialog(w.dialog, w.exitCode);
    else Box(w, failed, MB_OK | MB_ICONERROR);
}

void Cancel(Window& w)
{
    if (w.stage != Stage::Writing) {
        EndDialog(w.dialog, w.exitCode);
        return;
    }
    // The write stops at its next piece and takes its partial file away; the window ends then.
    w.stop = true;
    // Also covers a write that ends as written or failed before it sees stop; Finish then still
    // closes the window.
    w.closeWhenDone = true;
    EnableWindow(GetDlgItem(w.dialog, IDCANCEL), FALSE);
}

void ChangeFolder(Window& w)
{
    const std::wstring current = ControlText(w.dialog, ControlFolder);
    const std::wstring chosen = PickFolder(w.dialog, Fill(LoadText(TextChooseFolder), {w.displayName}), current);
    if (!chosen.empty()) SetText(w.dialog, ControlFolder, chosen);
}

void Initialise(Window& w)
{
    HWND d = w.dialog;
    SetWindowTextW(d, w.displayName.c_str());
    const int large = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
    w.largeIcon = static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(IconGroupInstaller), IMAGE_ICON, large, large, 0));
    w.smallIcon = static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(IconGroupInstaller), IMAGE_ICON, small, small, 0));
    SendMessageW(d, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(w.largeIcon));
    SendMessageW(d, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(w.smallIcon));
    SendDlgItemMessageW(d, ControlIcon, STM_SETICON, reinterpret_cast<WPARAM>(w.largeIcon), 0);

    LOGFONTW font{};
    if (GetObjectW(reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0)), sizeof(font), &font)) {
        font.lfWeight = FW_BOLD;
        // Font heights are usually negative, and the sign is kept: -12 becomes -156 / 10 = -15.
        font.lfHeight = font.lfHeight * 13 / 10;
        w.nameFont = CreateFontIndirectW(&font);
        if (w.nameFont) SendDlgItemMessageW(d, ControlName, WM_SETFONT, reinterpret_cast<WPARAM>(w.nameFont), FALSE);
    }
    SetText(d, ControlName, w.displayName);
    SetText(d, ControlVersion, Fill(LoadText(TextVersion), {ProductVersion()}));
    SetText(d, ControlIntro, Fill(LoadText(TextIntro), {w.packageName}));
    SetText(d, ControlFolderLabel, LoadText(TextFolderLabel));
    SetText(d, ControlChange, LoadText(TextChange));
    SetText(d, IDOK, LoadText(TextInstall));
    SetText(d, ControlFolder, DownloadsFolder());
    SendDlgItemMessageW(d, ControlFolder, EM_SETLIMITTEXT, 32767, 0);
    SendDlgItemMessageW(d, ControlProgress, PBM_SETRANGE32, 0, ProgressRange);
    ShowStage(w, Stage::Ready);
}

INT_PTR CALLBACK WindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores it; a dialog receives some messages before that one, hence
    // the checks below.
    auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        w = reinterpret_cast<Window*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        w->dialog = dialog;
        Initialise(*w);
        return FALSE;  // the focus is set already
    case WM_COMMAND:
        if (!w) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (w->stage == Stage::Ready) Install(*w);
            else if (w->stage == Stage::Done) EndDialog(dialog, w->exitCode);
            return TRUE;
        case IDCANCEL:
            Cancel(*w);
            return TRUE;
        case ControlChange:
            if (w->stage == Stage::Ready) ChangeFolder(*w);
            return TRUE;
        }
        return FALSE;
    case MessageProgress:
        SendDlgItemMessageW(dialog, ControlProgress, PBM_SETPOS, wParam, 0);
        return TRUE;
    case MessageDone:
        if (w) Finish(*w, static_cast<WriteResult>(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int RunInstallerWindow(const Package& package, const std::wstring& packageName)
{
    Window w;
    w.package = &package;
    w.packageName = packageName;
    w.displayName = LoadText(StringDisplayName);
    if (!package.found || !IsPlainFileName(packageName)) {
        MessageBoxW(nullptr, LoadText(TextNoPackage).c_str(), w.displayName.c_str(), MB_OK | MB_ICONERROR);
        return ExitFailed;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // Only a successful call is balanced by CoUninitialize; the folder picker needs COM while the
    // dialog runs.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    const INT_PTR code = DialogBoxParamW(Self(), MAKEINTRESOURCEW(InstallerDialog), nullptr, WindowProcedure,
                                         reinterpret_cast<LPARAM>(&w));
    if (com) CoUninitialize();
    // Freed only after the dialog is gone, since its controls use them until then.
    if (w.nameFont) DeleteObject(w.nameFont);
    if (w.largeIcon) DestroyIcon(w.largeIcon);
    if (w.smallIcon) DestroyIcon(w.smallIcon);
    // DialogBoxParamW gives -1 when the dialog can't be made; otherwise the value is the one
    // passed to EndDialog.
    return code < 0 ? ExitFailed : static_cast<int>(code);
}
