// The check that refuses old Windows versions while global objects are constructed, before
// anything else of the program runs.
#pragma once

#include "text/TextId.h"

// How the check reports and ends the process; each host supplies its own, and loads the texts
// of the ids the way its early start allows.
class StartupCheckActions {
public:
    // A message box owned by the desktop, error icon, OK button.
    virtual void ShowError(TextId textId, TextId captionId) = 0;
    // The text, as 8-bit text with no line end, into the run log file beside the executable.
    virtual void WriteLog(TextId textId) = 0;
    virtual void EndProcess(int code) = 0;

protected:
    ~StartupCheckActions() = default;
};

// True on Windows 5 or later. Below that: the unsupported-Windows message in a message box when the
// program has no arguments (argumentCount counts the program's own name), else in the log file;
// then the process ends with code 1. Returns false only when EndProcess returned (test actions).
bool RunStartupCheck(int windowsMajorVersion, int argumentCount, StartupCheckActions& actions);

// The check with this host's version, arguments and actions.
void RunHostStartupCheck();

// The host's user-interface set-up before any window is made.
void InitHostControls();
