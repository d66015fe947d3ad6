#include "SampleApp.h"

#include <commctrl.h>

#include "SampleDialog.h"

// A narrow-character program: every text and call here is ANSI.
#ifdef UNICODE
#error "the sample is built without UNICODE"
#endif

SampleApp theApp;

int SampleApp::Run(HINSTANCE programInstance)
{
    instance = programInstance;
    InitCommonControls();
    SampleDialog dialog(instance);
    dialog.DoModal();
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return theApp.Run(instance);
}
