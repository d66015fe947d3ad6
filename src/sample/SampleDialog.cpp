/*
 * Runs a modal dialog whose Windows messages are handled by one C++ object. DoModal hands the
 * object's address to the dialog manager, DialogProc stores it with the window on WM_INITDIALOG,
 * and from then on messages go to OnMessage, which picks the handler. The handlers rely on the
 * window handle saved at that same moment, and the object must outlive the modal call.
 */
#include "SampleDialog.h"

#include "AboutDialog.h"
#include "DialogCommands.h"
#include "SampleIds.h"

SampleDialog::SampleDialog(HINSTANCE instance)
    : instance(instance), icon(LoadIcon(instance, MAKEINTRESOURCE(IconApplication)))
{
}

INT_PTR SampleDialog::DoModal(HWND parent)
{
    return DialogBoxParam(instance, MAKEINTRESOURCE(DialogMain), parent, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK SampleDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(window, DWLP_USER, lParam);
        reinterpret_cast<SampleDialog*>(lParam)->window = window;
    }
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while the slot still holds zero;
    // they get FALSE and so the default handling.
    auto* self = reinterpret_cast<SampleDialog*>(GetWindowLongPtr(window, DWLP_USER));
    return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR SampleDialog::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam);
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(icon);  // returned as is, not through DWLP_MSGRESULT
    case WM_COMMAND:
        return EndOnOkOrCancel(window, wParam);
    }
    return FALSE;
}

BOOL SampleDialog::OnInitDialog()
{
    char text[256] = "";
    HMENU systemMenu = GetSystemMenu(window, FALSE);
    if (systemMenu && LoadString(instance, StringAboutItem, text, sizeof(text)) > 0) {
        AppendMenu(systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(systemMenu, MF_STRING, CommandAbout, text);
    }
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    return TRUE;  // the dialog manager sets the focus
}

bool SampleDialog::OnSysCommand(WPARAM command)
{
    // Windows uses the low four bits of a WM_SYSCOMMAND parameter itself, so 0x0012 must still
    // count as 0x0010.
    if ((command & 0xFFF0) != CommandAbout) return false;  // the system's own commands
    AboutDialog().DoModal(window);
    return true;
}

bool SampleDialog::OnPaint()
{
    if (!IsIconic(window)) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SendMessage(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(window, &client);
    // The added 1 rounds an odd gap up: a 37-pixel client with a 32-pixel icon gives (37 - 32 + 1)
    // / 2 = 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(window, &paint);
    return true;
}
