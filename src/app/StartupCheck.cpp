// The early version check: what to report and how to end.
#include "app/StartupCheck.h"

#include "text/Texts.h"

namespace {

constexpr int FirstSupportedMajorVersion = 5;
constexpr int UnsupportedWindowsMessage = 618;
constexpr int ErrorCaption = 716;

} // namespace

bool RunStartupCheck(int windowsMajorVersion, int argumentCount, StartupCheckActions& actions)
{
    if (windowsMajorVersion >= FirstSupportedMajorVersion) return true;
    const std::u16string message = LoadText(UnsupportedWindowsMessage);
    if (argumentCount < 2) actions.ShowError(message, LoadText(ErrorCaption));
    else actions.WriteLog(message);  // an unattended run must not wait for a click
    actions.EndProcess(1);
    return false;
}
