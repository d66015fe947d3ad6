#include "AboutDialog.h"

#include "SampleApp.h"
#include "DialogCommands.h"
#include "SampleIds.h"

namespace {

// The template's icon control names icon 128, which the program does not have; it shows the
// application icon instead of an empty square.
BOOL CALLBACK ShowApplicationIcon(HWND control, LPARAM icon)
{
    if ((GetWindowLongPtr(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        SendMessage(control, STM_SETICON, static_cast<WPARAM>(icon), 0);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

INT_PTR AboutDialog::DoModal(HWND parent)
{
    return DialogBoxParam(theApp.Instance(), MAKEINTRESOURCE(DialogAbout), parent, DialogProc, 0);
}

INT_PTR CALLBACK AboutDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        EnumChildWindows(window, ShowApplicationIcon,
                         reinterpret_cast<LPARAM>(LoadIcon(theApp.Instance(), MAKEINTRESOURCE(IconApplication))));
        return TRUE;
    case WM_COMMAND:
        return EndOnOkOrCancel(window, wParam);
    }
    return FALSE;
}
