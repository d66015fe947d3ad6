// The dialog base and the tool-tip wrapper.
#include "ui/win/ModalDialog.h"

#include <commctrl.h>

#include <vector>

#include "platform/Utf.h"

using platform::FromWide;
using platform::ToWide;

namespace ui {

ModalDialog::~ModalDialog()
{
    // Still set only if DoModal never reached its own cleanup, which clears the handle.
    if (window) DestroyWindow(window);
}

// Runs a modeless dialog under its own message loop, so that PreTranslateMessage sees each message
// before the dialog manager does. Returns the value given to EndDialog, IDCANCEL on a quit
// request, or -1 if the window could not be created.
int ModalDialog::DoModal(HWND owner)
{
    window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, &DialogProc,
                                reinterpret_cast<LPARAM>(this));
    if (!window) return -1;
    ShowWindow(window, SW_SHOW);
    if (owner) EnableWindow(owner, FALSE);
    running = true;
    MSG message;
    while (running) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // A quit request belongs to whoever runs the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            result = IDCANCEL;
            break;
        }
        // True means the message is used up: neither the dialog manager nor the window procedure
        // gets it.
        if (PreTranslateMessage(message)) continue;
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Enabled before the dialog goes away; with a disabled owner, Windows could activate another
    // program's window instead.
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(window);
    window = nullptr;
    return result;
}

void ModalDialog::EndDialog(int value)
{
    // Only records the result and stops the loop. DoModal destroys the window later, so a handler
    // that calls this can still finish with a valid handle.
    result = value;
    running = false;
    if (window) ShowWindow(window, SW_HIDE);
    PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the loop if it waits
}

std::u16string ModalDialog::ItemText(int controlId) const
{
    const HWND item = GetDlgItem(window, controlId);
    if (!item) return {};
    // One extra element for the terminating null: a text of 5 characters needs 6, an empty one 1.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    const int length = GetWindowTextW(item, buffer.data(), static_cast<int>(buffer.size()));
    return FromWide(std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0));
}

void ModalDialog::SetItemText(int controlId, const std::u16string& text)
{
    SetDlgItemTextW(window, controlId, ToWide(text).c_str());
}

INT_PTR ModalDialog::OnMessage(UINT, WPARAM, LPARAM, bool& handled)
{
    handled = false;
    return 0;
}

INT_PTR CALLBACK ModalDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ModalDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        // CreateDialogParamW has not returned yet, so the handle is stored here for OnInitDialog
        // to reach its controls.
        self->window = window;
        return self->OnInitDialog();
    }
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, WM_SETFONT for one, arrive before WM_INITDIALOG has stored the object.
    if (!self) return FALSE;
    switch (message) {
    case WM_COMMAND:
        // Buttons, Enter (IDOK) and Escape (IDCANCEL) all arrive as clicks; edit notifications do not.
        if (HIWORD(wParam) == BN_CLICKED) {
            self->OnCommand(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        self->OnCommand(IDCANCEL);
        return TRUE;
    default: {
        bool handled = false;
        const INT_PTR value = self->OnMessage(message, wParam, lParam, handled);
        // The flag tells a handled message whose answer is 0 from one left to the dialog manager.
        return handled ? value : FALSE;
    }
    }
}

ToolTip::~ToolTip()
{
    // Windows destroys an owned window along with its owner, so the handle may already be dead
    // here.
    if (window && IsWindow(window)) DestroyWindow(window);
}

bool ToolTip::Create(HWND owner)
{
    parent = owner;
    window = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    return window != nullptr;
}

bool ToolTip::AddTool(HWND control, const std::u16string& text)
{
    if (!window || !control) return false;
    std::wstring copy = ToWide(text);  // the control keeps its own copy
    TOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every comctl32 from 4.70 on
    tool.uFlags = TTF_IDISHWND;         // no TTF_SUBCLASS: the dialog's loop relays the messages
    tool.hwnd = parent;
    // With TTF_IDISHWND the id is the control's window handle, and the tip covers the whole
    // control.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = copy.data();
    return SendMessageW(window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
}

void ToolTip::Activate(bool active)
{
    if (window) SendMessageW(window, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

// Lets the tip follow the mouse without consuming the message; the caller must still dispatch it.
void ToolTip::RelayEvent(MSG& message)
{
    if (window) SendMessageW(window, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

} // namespace ui
