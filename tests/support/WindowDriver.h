// Helpers for the small Windows programs that drive another program's dialogs from outside
// (under wine in the tests): finding dialogs, reading their texts, starting and ending programs.
#pragma once

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace windowdriver {

// One counter for the whole program, even when several source files include this header.
inline int& Failures()
{
    static int failures = 0;
    return failures;
}

// Reports and counts a failure but lets the program go on, so later checks still run.
inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::printf("FAIL: %s\n", what);
        ++Failures();
    }
}

// Longer texts are cut to 511 characters; a window without text gives an empty string.
inline std::wstring WindowText(HWND window)
{
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

// The texts of a dialog's controls in order, each followed by '|'.
inline std::wstring ChildTexts(HWND dialog)
{
    std::wstring texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts += WindowText(child) + L"|";
    return texts;
}

// A visible dialog window: with this title (any when null), of this process (any when 0), not `skip`.
struct DialogQuery {
    const wchar_t* title = nullptr;
    DWORD process = 0;
    HWND skip = nullptr;
};

inline HWND FindDialog(const DialogQuery& query)
{
    struct Search {
        const DialogQuery* query;
        HWND found;
    } search{&query, nullptr};
    // A callback cannot capture anything, so the query and the result travel through the LPARAM.
    // Returning TRUE goes on to the next window, FALSE ends the search at the first match.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t className[64] = L"";
            GetClassNameW(window, className, 64);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // #32770 is the system's window class for dialogs.
            if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window) || window == s->query->skip) return TRUE;
            if (s->query->process != 0 && process != s->query->process) return TRUE;
            if (s->query->title && WindowText(window) != s->query->title) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Tests every 50 ms and once more at the end, so a limit of 0 still tests once. Only the sleeps
// are counted: a slow condition makes the wait longer than the limit.
template <class Condition>
bool WaitFor(Condition condition, DWORD milliseconds = 5000)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 50) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

inline HWND WaitForDialog(const DialogQuery& query, DWORD milliseconds = 20000)
{
    HWND found = nullptr;
    // The condition stores its find, so after a timeout the result is the null of the last try.
    WaitFor([&] { return (found = FindDialog(query)) != nullptr; }, milliseconds);
    return found;
}

inline bool WaitUntilGone(const DialogQuery& query)
{
    return WaitFor([&] { return FindDialog(query) == nullptr; }, 10000);
}

inline bool StartProgram(const std::wstring& program, PROCESS_INFORMATION& info)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // The quotes keep a path with spaces one argument. CreateProcessW may write to the command
    // line, so it gets a buffer of its own.
    std::wstring commandLine = L"\"" + program + L"\"";
    // On success the caller owns both handles in info; WaitForExit closes them.
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info) != FALSE;
}

// The process's exit code; 99 (after ending it) when it did not end in time. Closes the handles.
inline DWORD WaitForExit(PROCESS_INFORMATION& info, DWORD milliseconds = 10000)
{
    DWORD code = 99;
    // On a timeout code keeps its 99, the same value the process is ended with.
    if (WaitForSingleObject(info.hProcess, milliseconds) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
    else GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

// The window's pixels as a 24-bit bitmap file, read back from the screen.
inline bool SaveScreenshot(HWND window, const std::wstring& file)
{
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    // A positive height means rows from the bottom up, the order a bitmap file uses, so the bits
    // can be written as they are.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // Copied from the screen, not from the window, so anything lying over it is in the picture.
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    // GDI may batch its drawing; the bits must be complete before they are read directly.
    GdiFlush();
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    const DWORD headerBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    BITMAPFILEHEADER header = {0x4D42, headerBytes + imageBytes, 0, 0, headerBytes};
    std::ofstream out(file.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), imageBytes);
    // The bitmap must leave the device context before it can be deleted, and its bits live only as
    // long as it does, so the file is written first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Also false when the file could not be opened.
    return out.good();
}

}  // namespace windowdriver
