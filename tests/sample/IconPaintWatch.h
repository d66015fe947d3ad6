// What IconPaintWatch.dll, hooked into Tessel by TesselDriver, saw of a minimised window's own
// painting: the icon background erase on the paint context, then DrawIcon on that same context.
// The record lives in a named shared memory block that the driver creates.
#pragma once

#include <windows.h>

namespace iconpaint {

const wchar_t* const RecordName = L"TesselIconPaintRecord";
const char* const HookName = "WatchIconPaint";  // a WH_CALLWNDPROC hook procedure
const wchar_t* const DllName = L"IconPaintWatch.dll";

struct Record {
    LONG ready;   // the watcher sits in the program's import of DrawIcon
    LONG erases;  // WM_ICONERASEBKGND sent to a minimised window with a context of that window
    // Of the first DrawIcon on the erased context, while the window was still minimised:
    LONG draws;  // written last
    int x, y;
    int clientWidth, clientHeight;
    int iconWidth, iconHeight;  // SM_CXICON, SM_CYICON
    BOOL programIcon;           // the icon drawn is the program's own icon 131
};

}  // namespace iconpaint
