// The sample's main dialog (resource 102): an OK button, an About item in the system menu and
// the application icon, drawn by the dialog itself while it is minimised.
#pragma once

#include <windows.h>

class SampleDialog {
public:
    explicit SampleDialog(HINSTANCE instance);
    INT_PTR DoModal(HWND parent = nullptr);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    bool OnSysCommand(WPARAM command);
    bool OnPaint();

    HINSTANCE instance;
    HWND window = nullptr;
    HICON icon;
};
