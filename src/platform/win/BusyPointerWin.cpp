// The system pointer through user32.
#include "platform/BusyPointer.h"

#include <windows.h>

namespace platform {

namespace {

// The id of the normal pointer for SetSystemCursor (OCR_NORMAL, only declared under OEMRESOURCE).
constexpr DWORD NormalPointerId = 32512;

void SetNormalPointer(LPCWSTR standardCursor)
{
    // SetSystemCursor destroys the cursor it is given, and a shared cursor from LoadCursorW must
    // not be destroyed: hand it a copy.
    HCURSOR shared = LoadCursorW(nullptr, standardCursor);
    if (!shared) return;
    HCURSOR copy = reinterpret_cast<HCURSOR>(CopyIcon(reinterpret_cast<HICON>(shared)));
    if (!copy) return;
    if (!SetSystemCursor(copy, NormalPointerId)) DestroyCursor(copy);
}

} // namespace

void ShowBusyPointer()
{
    SetNormalPointer(IDC_WAIT);
}

void RestoreNormalPointer()
{
    SetNormalPointer(IDC_ARROW);
}

} // namespace platform
