// --help and --version as Linux programs answer them: on standard output, exit code 0.
#include "app/InformationSwitches.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "BuildVersion.h"
#include "text/Texts.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

namespace {

constexpr char HelpText[] =
    "Usage: packwright -File <package.qpk> [-TargetDir <folder>] [-Installer <name.exe>]\n"
    "                  [-Version <a.b.c.d>] [-Display <display name>] [-Icon <file.ico>] [-Force]\n"
    "       packwright -Settings <settings.xml> [-Force]\n"
    "       packwright\n"
    "       packwright --help | --version\n"
    "\n"
    "Turns an application package (.qpk) into a stand-alone Windows installer: a copy of the\n"
    "template PackageInstaller.exe beside the program, with the package, its display name,\n"
    "version and icon stamped in. Without arguments it opens the configuration dialog.\n"
    "\n"
    "Switches (case-sensitive, each at most once, each value right after its switch):\n"
    "  -File <package.qpk>    the package to embed; it must end in .qpk and exist\n"
    "  -TargetDir <folder>    the folder the installer is written to; default: the package's folder\n"
    "  -Installer <name.exe>  the installer's file name, .exe added when missing;\n"
    "                         default: the package's name\n"
    "  -Version <a.b.c.d>     four numbers 0-65535, dot-separated; default: 1.0.0.0\n"
    "  -Display <name>        the name the installer shows in every language;\n"
    "                         default: the package's name\n"
    "  -Icon <file.ico>       an icon whose images replace the installer's; default: the template's\n"
    "  -Settings <file.xml>   all inputs from a settings file (the GenSettings.xml format);\n"
    "                         no other switch but -Force beside it\n"
    "  -Force                 repairable problems become warnings and the build goes on; default: off\n"
    "  --help                 this text\n"
    "  --version              the program's name and version\n"
    "\n"
    "Exit codes:\n"
    "  0  the installer was generated; also --help, --version and a cancelled dialog\n"
    "  1  nothing was generated (a bad command line, input or settings file, a failed build,\n"
    "     or another run holding the same state folder)\n"
    "  2  the installer was generated, and warnings were reported\n"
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
    std::string text = HelpText;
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
    if (arguments.size() != 2) return false;
    if (arguments[1] == u"--help") Print(HelpForThisCopy());
    else if (arguments[1] == u"--version") Print(std::string("packwright ") + PACKWRIGHT_VERSION_TEXT + "\n");
    else return false;
    exitCode = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return true;
}
