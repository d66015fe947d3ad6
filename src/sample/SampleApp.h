// The sample program's application object: runs the main dialog and ends with it.
#pragma once

#include <windows.h>

class SampleApp {
public:
    // Initialises the common controls, runs the main dialog modally and returns the exit code;
    // the program ends when the dialog closes, whatever it returned.
    int Run(HINSTANCE instance);

    HINSTANCE Instance() const { return instance; }

private:
    HINSTANCE instance = nullptr;
};

extern SampleApp theApp;
