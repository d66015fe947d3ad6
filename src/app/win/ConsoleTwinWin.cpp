// The console twin's own answers: the dialog handed over, --help, --version.
#include "app/win/ConsoleTwin.h"

#include <windows.h>

#include <initializer_list>

#include "BuildVersion.h"
#include "app/ProgramHelp.h"
#include "text/Texts.h"
#include "platform/FailureCause.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "platform/win/StandardStream.h"

using platform::FromUtf8;
using platform::StandardStream;
using platform::WriteStandardStream;
using text::LoadText;
using text::TextId;

namespace app {

namespace {

// The window program, beside the twin: what a double-click and a bare "Packwright" open.
constexpr char16_t WindowProgramName[] = u"Packwright.exe";

constexpr char FilesText[] =
    "\n"
    "Files:\n"
    "  The state folder is the program's folder. It holds:\n"
    "    GenSettings.xml          the inputs of the last accepted run, where the dialog starts\n"
    "    temp\\VexaInstallGen.log  the run log, UTF-16LE; every entry is also printed on stderr\n";

// Each name is looked up and joined onto the path so far, so the order of the ids is the order of
// the folders, with the file name last.
std::u16string Here(const std::u16string& folder, std::initializer_list<TextId> names)
{
    std::u16string path = folder;
    for (const TextId name : names) path = platform::JoinPath(path, LoadText(name));
    return path;
}

std::u16string HelpForThisCopy()
{
    // The shared help and FilesText are joined as 8-bit text and converted in one go; what follows
    // is already UTF-16.
    std::u16string text = FromUtf8(ProgramHelp("Packwright", "--help, --version and a start without arguments,\n"
                                                             "     which opens the dialog (Packwright.exe) and does "
                                                             "not wait for it") +
                                   FilesText);
    const std::u16string state = platform::StateFolder();
    if (!state.empty()) {
        text += u"  For this copy:\n";
        text += u"    " + Here(state, {TextId::SettingsFileName}) + u"\n";
        text += u"    " + Here(state, {TextId::TempFolderName, TextId::RunLogFileName}) + u"\n";
    }
    return text;
}

// No wait: the dialog runs on while the console gets its prompt back.
int StartWindowProgram()
{
    // Built from the twin's own location, so the current folder and the search path play no part
    // in which program starts.
    const std::u16string path =
        platform::JoinPath(platform::RemoveFileSpec(platform::ExecutablePath()), WindowProgramName);
    // The quotes keep a path with spaces together as one argument. The string must be a writable
    // buffer, because CreateProcessW may change its command line in place.
    std::wstring commandLine = L"\"" + platform::ToWide(path) + L"\"";
    // Shown as the twin was asked to show, e.g. by "start /min"; the console's handles stay here.
    STARTUPINFOW own{};
    GetStartupInfoW(&own);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Only this flag is carried over; without it Windows ignores wShowWindow, so copying that
    // value below does no harm.
    startup.dwFlags = own.dwFlags & STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(platform::ToWide(path).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        // The error code is fetched before the message is put together, since later system calls
        // may overwrite it.
        const std::u16string reason = platform::SystemErrorText(static_cast<int>(GetLastError()));
        WriteStandardStream(StandardStream::Error, u"Could not start \"" + path + u"\": " + reason + u"\n");
        return 1;
    }
    // Closing both handles only gives up this process's hold on them; the started program runs on.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

} // namespace

bool AnswerConsoleCommandLine(const std::vector<std::u16string>& arguments, int& exitCode)
{
    // Size 1 is the program name alone; an empty vector is treated the same way.
    if (arguments.size() <= 1) {
        exitCode = StartWindowProgram();
        return true;
    }
    // Two or more words after the program name, such as "--help x", are left to the caller with
    // exitCode unchanged.
    if (arguments.size() != 2) return false;
    std::u16string text;
    if (arguments[1] == u"--help") text = HelpForThisCopy();
    else if (arguments[1] == u"--version") text = u"Packwright " + FromUtf8(PACKWRIGHT_VERSION_TEXT) + u"\n";
    else return false;
    // Help and version meet here, so the result of this one write decides the exit code for both.
    exitCode = WriteStandardStream(StandardStream::Output, text) ? 0 : 1;
    return true;
}

} // namespace app
