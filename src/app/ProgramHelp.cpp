// The shared part of --help.
#include "app/ProgramHelp.h"

namespace app {

namespace {

// Ends with the "Exit codes:" heading because ProgramHelp appends the line for code 0 straight
// after it. The leading line break leaves a blank line below the usage lines.
constexpr char Description[] =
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
    "Exit codes:\n";

// Continues the list after the line for code 0, with the same two-space indent. The meanings
// follow GeneratorApp::Run, which returns 1 for failures and 2 when Init or Generate warned, so a
// change there needs one here.
constexpr char OtherExitCodes[] =
    "  1  nothing was generated (a bad command line, input or settings file, a failed build,\n"
    "     or another run holding the same state folder)\n"
    "  2  the installer was generated, and warnings were reported\n";

} // namespace

std::string ProgramHelp(const std::string& program, const std::string& alsoZero)
{
    // "Usage: " takes 7 columns and the space after the name one more: a 10-letter name gives 18
    // spaces, which is where -File starts. The size counts bytes, so the lines match up only for
    // names of one byte per column.
    const std::string indent(program.size() + 8, ' ');  // under the first switch of the first line
    std::string text = "Usage: " + program + " -File <package.qpk> [-TargetDir <folder>] [-Installer <name.exe>]\n";
    text += indent + "[-Version <a.b.c.d>] [-Display <display name>] [-Icon <file.ico>] [-Force]\n";
    text += "       " + program + " -Settings <settings.xml> [-Force]\n";
    text += "       " + program + "\n";
    text += "       " + program + " --help | --version\n";
    text += Description;
    // The text of alsoZero is placed in mid-sentence and the line break is added here, so it
    // should come without one.
    text += "  0  the installer was generated; also " + alsoZero + "\n";
    return text + OtherExitCodes;
}

} // namespace app
