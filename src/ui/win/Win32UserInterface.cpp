// The main dialog (template 300) and the message boxes on Windows.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <memory>
#include <vector>

#include "text/Texts.h"
#include "platform/Utf.h"
#include "ui/MainDialogLayout.h"
#include "ui/UserInterface.h"
#include "ui/win/ModalDialog.h"

namespace {

using namespace dialog;

// Joins two sides: DialogView is what the program calls, ModalDialog is the window that calls back
// through OnInitDialog, OnCommand and OnMessage. Commands are passed on to the DialogCommands lent
// for one RunModal call.
class Win32DialogView final : public ModalDialog, public DialogView {
public:
    Win32DialogView() : ModalDialog(TemplateId)
    {
        // Null when the program carries no icon 200; the dialog then shows the system's.
        icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IconGroupId));
    }

    int RunModal(DialogCommands& dialogCommands) override
    {
        // Set before DoModal, because OnInitDialog relies on it while the window is being set up.
        commands = &dialogCommands;
        const int value = DoModal(nullptr);
        commands = nullptr;
        return value;
    }
    // The base is named outright; an unqualified call would come back to this override without
    // end.
    void EndDialog(int value) override { ModalDialog::EndDialog(value); }
    std::u16string GetControlText(int controlId) override { return ItemText(controlId); }
    void SetControlText(int controlId, const std::u16string& text) override { SetItemText(controlId, text); }

    // The Windows choosers keep their own start (no initial folder; the folder browser at the
    // desktop), whatever the field holds.
    std::u16string BrowseForFile(const std::u16string& filter, const std::u16string& defaultExtension,
                                 const std::u16string&) override
    {
        // A filter such as "Text|*.txt|" becomes "Text", NUL, "*.txt", NUL, and the terminator
        // from c_str is the second NUL that ends the list. The wide strings are locals because the
        // request only points at them until the call returns.
        std::wstring filters = ToWide(filter);
        for (wchar_t& c : filters)
            if (c == L'|') c = L'\0';
        const std::wstring extension = ToWide(defaultExtension);
        // All zeros, so the chooser opens with no file name; there is room for a path of 32767
        // characters and its terminator.
        std::vector<wchar_t> file(32768, L'\0');
        OPENFILENAMEW request = {};
        request.lStructSize = sizeof request;
        request.hwndOwner = Handle();
        request.lpstrFilter = filters.c_str();
        request.nFilterIndex = 1;
        request.lpstrFile = file.data();
        request.nMaxFile = static_cast<DWORD>(file.size());
        request.lpstrDefExt = extension.c_str();
        request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
        if (!GetOpenFileNameW(&request)) return {};
        return FromWide(file.data());
    }

    std::u16string BrowseForFolder(const std::u16string&) override
    {
        wchar_t displayName[MAX_PATH] = {};
        BROWSEINFOW request = {};
        request.hwndOwner = Handle();
        request.pidlRoot = nullptr;  // the desktop
        request.pszDisplayName = displayName;
        request.ulFlags = BIF_DONTGOBELOWDOMAIN;
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&request);
        if (!chosen) return {};
        wchar_t path[MAX_PATH] = {};
        // A chosen item may have no path in the file system, which gives an empty result. The item
        // list is ours to release, so the path is taken from it first.
        const bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
        CoTaskMemFree(chosen);
        return hasPath ? FromWide(path) : std::u16string();
    }

protected:
    BOOL OnInitDialog() override
    {
        commands->OnInitDialog();  // the six texts into their edits
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        SetWindowTextW(Handle(), ToWide(LoadText(TextId::DialogCaption)).c_str());
        for (const ControlText& entry : InitialTexts) SetItemText(entry.control, LoadText(entry.text));
        tip = std::make_unique<ToolTip>();
        // Without a tool-tip window the dialog still opens, just with no tips.
        if (tip->Create(Handle())) {
            for (const ControlText& entry : ToolTips) tip->AddTool(GetDlgItem(Handle(), entry.control), LoadText(entry.text));
            tip->Activate(true);
        }
        return TRUE;  // focus to the first tab stop, the package edit
    }

    void OnCommand(int controlId) override
    {
        if (commands) commands->OnCommand(controlId);
    }

    bool PreTranslateMessage(MSG& message) override
    {
        // Mouse messages go to the child controls, not to the tool-tip, so it learns of them only
        // here. Returning false lets each message go on to its usual handling.
        if (tip) tip->RelayEvent(message);
        return false;
    }

    INT_PTR OnMessage(UINT message, WPARAM, LPARAM, bool& handled) override
    {
        // Assumed handled, so a case that returns keeps the message; one that breaks reaches the
        // false below and leaves it to the dialog manager.
        handled = true;
        switch (message) {
        case WM_PAINT:
            if (IsIconic(Handle())) {
                PaintIcon();
                return TRUE;
            }
            break;
        case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(icon);
        // The tool-tip goes together with the dialog window; tip is then null and
        // PreTranslateMessage stops relaying.
        case WM_DESTROY: tip.reset(); break;
        default: break;
        }
        handled = false;
        return 0;
    }

private:
    void PaintIcon()
    {
        PAINTSTRUCT paint;
        const HDC context = BeginPaint(Handle(), &paint);
        SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
        const int width = GetSystemMetrics(SM_CXICON);
        const int height = GetSystemMetrics(SM_CYICON);
        RECT client;
        GetClientRect(Handle(), &client);
        // Centres the icon, an odd pixel rounding up: a client 37 wide and an icon of 32 give (37
        // - 32 + 1) / 2 = 3.
        const int x = (client.right - client.left - width + 1) / 2;
        const int y = (client.bottom - client.top - height + 1) / 2;
        if (icon) DrawIcon(context, x, y, icon);
        EndPaint(Handle(), &paint);
    }

    DialogCommands* commands = nullptr;
    HICON icon = nullptr;
    std::unique_ptr<ToolTip> tip;
};

class Win32MessageBoxSink final : public MessageBoxSink {
public:
    int ShowBox(const std::u16string& text, const std::u16string& caption, unsigned style) override
    {
        // The program registers no main window: the owner is whatever window is active, the
        // dialog while it is open and nothing after it has closed.
        return MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(caption).c_str(), style | MB_OK);
    }
};

class Win32UserInterface final : public UserInterface {
public:
    bool Open() override
    {
        // Registers the common control classes, so it has to come before a dialog makes its
        // tool-tip.
        InitCommonControls();
        // The folder browser needs COM on this thread; a second initialisation is harmless.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return true;
    }
    std::unique_ptr<DialogView> CreateDialogView() override { return std::make_unique<Win32DialogView>(); }
    std::unique_ptr<MessageBoxSink> CreateMessageBoxSink() override { return std::make_unique<Win32MessageBoxSink>(); }
};

} // namespace

UserInterface& LinkedUserInterface()
{
    // Built on the first call and kept until the program ends, so the reference stays good for
    // callers.
    static Win32UserInterface userInterface;
    return userInterface;
}
