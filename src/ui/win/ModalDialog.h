// A small dialog base for Win32: a window from a dialog template, run modally by a message
// loop of its own so that every message can be looked at before the dialog manager sees it.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

class ModalDialog {
public:
    explicit ModalDialog(int templateId) : templateId(templateId) {}
    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Creates the dialog and runs it until EndDialog; returns the value given to EndDialog,
    // or -1 when the template cannot be made into a window.
    int DoModal(HWND owner);
    void EndDialog(int result);
    HWND Handle() const { return window; }

    std::u16string ItemText(int controlId) const;
    void SetItemText(int controlId, const std::u16string& text);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnCommand(int controlId) = 0;
    // Seen first by every message the loop takes; true swallows it.
    virtual bool PreTranslateMessage(MSG&) { return false; }
    // Messages other than initialisation and commands; `handled` false leaves them to the dialog manager.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int templateId;
    HWND window = nullptr;
    bool running = false;
    int result = 0;
};

// A tool-tip control with one tool per child window; messages reach it through RelayEvent.
class ToolTip {
public:
    ToolTip() = default;
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    bool Create(HWND parent);
    // The tool covers the whole control.
    bool AddTool(HWND control, const std::u16string& text);
    void Activate(bool active);
    void RelayEvent(MSG& message);
    HWND Handle() const { return window; }

private:
    HWND window = nullptr;
    HWND parent = nullptr;
};

} // namespace ui
