// --help and --version as Linux programs answer them: on standard output, exit code 0.
#include "app/InformationSwitches.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "BuildVersion.h"
#include "app/ProgramHelp.h"
#include "text/Texts.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

using text::LoadText;
using text::TextId;
using platform::PathToNative;

namespace app {

namespace {

// Answers a command line made of one information switch and leaves any other to the caller. The
// whole text is built first and then written to standard output, and the exit code comes from the
// state of that stream afterwards. The help joins the shared program help, this fixed text and,
// when a state folder is known, the two paths that hold for this copy.
constexpr char FilesText[] =
    "\n"
    "Files:\n"
    "  The state folder is the program's folder when you may write to it and it is not an\n"
    "  installed lib/packwright; otherwise $XDG_STATE_HOME/packwright, by default\n"
    "  ~/.local/state/packwright. It holds:\n"
    "    GenSettings.xml          the inputs of the last accepted run, where the dialog starts\n"
    "    temp/VexaInstallGen.log  the run log, UTF-16LE; every entry is also printed on stderr\n"
    "                             (read it with: iconv -f UTF-16LE -t UTF-8 <file>)\n";

void Print(const std::string& text)
{
    // The result is not looked at here: a failed write sets the stream's error flag, which
    // AnswerInformationSwitch reads.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string Here(const std::u16string& folder, std::initializer_list<TextId> names)
{
    std::u16string path = folder;
    for (const TextId name : names) path = platform::JoinPath(path, LoadText(name));
    return PathToNative(path);   // the folder's own bytes, also when they are no UTF-8
}

std::string HelpForThisCopy()
{
    std::string text = ProgramHelp("packwright", "--help, --version and a cancelled dialog") + FilesText;
    const std::u16string state = platform::StateFolder();
    if (!state.empty()) {
        text += "  For this copy and user:\n";
        text += "    " + Here(state, {TextId::SettingsFileName}) + "\n";
        text += "    " + Here(state, {TextId::TempFolderName, TextId::RunLogFileName}) + "\n";
    }
    return text;
}

} // namespace

bool AnswerInformationSwitch(const std::vector<std::u16string>& arguments, int& exitCode)
{
    // The program name counts, so 2 means exactly one switch; "--help x" gives false and leaves
    // exitCode as it was.
    if (arguments.size() != 2) return false;
    if (arguments[1] == u"--help") Print(HelpForThisCopy());
    else if (arguments[1] == u"--version") Print(std::string("packwright ") + PACKWRIGHT_VERSION_TEXT + "\n");
    else return false;
    // Output may still sit in the buffer, so a full disk can show only at the flush; ferror adds a
    // write that failed earlier.
    exitCode = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return true;
}

} // namespace app
