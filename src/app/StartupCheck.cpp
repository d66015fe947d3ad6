// The early version check: what to report and how to end.
#include "app/StartupCheck.h"

namespace {

constexpr int FirstSupportedMajorVersion = 5;
constexpr int UnsupportedWindowsMessage = 618;
constexpr int ErrorCaption = 716;

} // namespace

bool RunStartupCheck(int windowsMajorVersion, int argumentCount, StartupCheckActions& actions)
{
    if (windowsMajorVersion >= FirstSupportedMajorVersion) return true;
    if (argumentCount < 2) actions.ShowError(UnsupportedWindowsMessage, ErrorCaption);
    else actions.WriteLog(UnsupportedWindowsMessage);  // an unattended run must not wait for a click
    actions.EndProcess(1);
    return false;
}
