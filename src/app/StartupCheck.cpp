// The early version check: what to report and how to end.
#include "app/StartupCheck.h"

namespace {

constexpr int FirstSupportedMajorVersion = 5;

} // namespace

bool RunStartupCheck(int windowsMajorVersion, int argumentCount, StartupCheckActions& actions)
{
    if (windowsMajorVersion >= FirstSupportedMajorVersion) return true;
    if (argumentCount < 2) actions.ShowError(TextId::UnsupportedWindowsMessage, TextId::ErrorCaption);
    else actions.WriteLog(TextId::UnsupportedWindowsMessage);  // an unattended run must not wait for a click
    actions.EndProcess(1);
    return false;
}
