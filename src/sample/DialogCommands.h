// What both of the sample's dialogs do with their buttons.
#pragma once

#include <windows.h>

// OK and Cancel (Escape, the close box) end a modal dialog with their id; true when handled.
inline bool EndOnOkOrCancel(HWND dialog, WPARAM command)
{
    if (LOWORD(command) != IDOK && LOWORD(command) != IDCANCEL) return false;
    EndDialog(dialog, LOWORD(command));
    return true;
}
