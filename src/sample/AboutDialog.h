// The sample's About box (resource 100), reached from the main dialog's system menu.
#pragma once

#include <windows.h>

class AboutDialog {
public:
    INT_PTR DoModal(HWND parent);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
