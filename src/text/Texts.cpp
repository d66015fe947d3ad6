// The program's string table: every user-visible text, XML name, switch and
// resource id the program uses, looked up by number.
#include "text/Texts.h"

#include <map>

#include "text/AsciiText.h"

namespace {

#ifdef _WIN32
constexpr char16_t PathSeparator = u'\\';
#else
constexpr char16_t PathSeparator = u'/';
#endif

const std::map<int, std::u16string>& Table()
{
    static const std::map<int, std::u16string> table = {
        {501, u"PackageInstallerGenerator"},
        {502, u"version"},
        {503, u"installer"},
        {504, u"sourceFile"},
        {505, u"targetPath"},
        {506, u"targetFile"},
        {507, u"displayName"},
        {508, u"version"},
        {509, u"iconPath"},
        {510, u"location"},
        {511, u"lcid"},
        {512, u"BIN"},
        {513, u"300"},
        {514, u"516"},
        {515, u"519"},
        {516, u"100"},
        {517, u"temp"},
        {518, u"PackageInstaller.exe"},
        {519, u"exe"},
        {520, u"1.0.0.0"},
        {521, u"GenSettings.xml"},
        {522, u"i18n"},
        {523, u"VexaInstallGen.log"},
        {524, u"230"},
        {525, u"\\/:*?\"<>|"},
        // Longest display name, in UTF-16 units: the 4,160 units of a string-table block less its
        // sixteen counts and the longest package file name (255) that shares the block.
        {540, u"3889"},

        {601, u"Failed to generate the .exe."},
        // Folder and file are joined the way the host writes paths.
        {602, std::u16string(u"Successfully generated \"%s") + PathSeparator + u"%s\"."},
        {603, u"You must enter a valid QPK file."},
        {605, u"QPK file \"%s\" does not exist."},
        {606, u"You must enter a valid icon file."},
        {607, u"Icon file \"%s\" does not exist."},
        {608, u"Failed to write to directory \"%s\". Please make sure the directory is not full, locked or write "
              u"protected and that you have sufficient permissions to write to it."},
        {609, u"Target directory \"%s\" does not exist."},
        {610, u"Invalid version format. The version should be 4 integers each between 0 and 65535 which are "
              u"dot-separated (i.e. 1.0.0.3)."},
        {611, u"Failed to embed the qpk file into the .exe file. The file \"%s\" may be corrupt. You may need to "
              u"reinstall Packwright and run it again."},
        {612, u"Failed to embed the .exe file name into the .exe file. The file \"%s\" may be corrupt. You may need "
              u"to reinstall Packwright and run it again."},
        {613, u"Failed to embed the display name into the .exe file. The file \"%s\" may be corrupt. You may need "
              u"to reinstall Packwright and run it again."},
        {614, u"Failed to embed the version into the .exe file. The file \"%s\" may be corrupt. You may need to "
              u"reinstall Packwright and run it again."},
        {615, u"Failed to embed the icon into the .exe file. The installer file \"%s\" may be corrupt. You may need "
              u"to reinstall Packwright and run it again."},
        {616, u"Failed to embed the icon into the installer. The icon file \"%s\" does not contain all of the "
              u"required icon sizes. For the full requirements please check the Packwright Tool Guide."},
        {617, u"Another Packwright is already running."},
        {618, u"Packwright does not run on this version of Windows. Please use a computer with a supported "
              u"operating system. For a list of supported operating systems see the Packwright Tool Guide."},
        {619, u"Could not find file \"%s\"."},
        {620, u"The .exe file name may not be longer than %s characters."},
        {621, u"The .exe name may not contain any of the following characters:\n\t%s"},
        {622, u"Warning: "},
        // Only on a console (POSIX standard error), never in the run log: the run itself went on.
        {630, u"The settings were not saved to \"%s\": %s"},
        {640, u"The .exe file \"%s\" is the template installer of Packwright itself and may not be replaced. "
              u"Please choose another target directory or .exe file name."},
        {641, u"The display name may not be longer than %s characters."},
        {642, u"The QPK file is too large for an installer: %s."},
        {643, u"\"%s\" has %s bytes, the largest size allowed is %s bytes"},
        {644, u"  cause: %s: %s"},
        {645, u"Not a regular file"},
        {646, u"The file got shorter while it was read"},
        {647, u"Not a valid icon file"},

        {701, u"QPK File:"},
        {702, u"Target directory for .exe:"},
        {703, u"File name for .exe:"},
        {704, u"Version for .exe:"},
        {705, u"Icon file for .exe:"},
        {706, u"Generate"},
        {708, u"Cancel"},
        {710, u"Package Installer Configuration"},
        {711, u"The QPK file that will be installed when running the generated .exe."},
        {712, u"The directory in which the .exe will be generated."},
        {713, u"The name of the .exe file that will be generated."},
        {714, u"The version of the .exe that will be generated. Version format is 4 integers each between 0 and "
              u"65535 which are dot-separated (i.e. 1.0.0.3)."},
        {715, u"The icon of the .exe that will be generated."},
        {716, u"Packwright Error"},
        {717, u"Packwright"},
        {718, u"qpk"},
        {719, u"ico"},
        {720, u"qpk Files"},
        {721, u"Icon Files"},
        {722, u"%s (*.%s)|*.%s||"},
        {723, u"Application display name:"},
        {724, u"The name that will be displayed in the .exe that will be generated."},

        // How far a long build has come, and the tips of the browse buttons where a toolkit gives them.
        {750, u"Embedding the package: %s of %s (%s%%)"},
        {751, u"Choose the QPK file."},
        {752, u"Choose the directory in which the .exe will be generated."},
        {753, u"Choose the icon file."},

        {800, u"Usage:\n"
              u"\n"
              u"Packwright.exe -File <full path to QPK file> -TargetDir <path to .exe target directory> -Installer "
              u"<name of .exe file>  -Version <.exe version in 4 number dot-separated format> -Display <application "
              u"display name> -Icon <full path to the .exe icon file> -Force\n"
              u"\n"
              u"Or\n"
              u"\n"
              u"Packwright.exe -Settings <full path to a settings XML file> -Force"},
        {801, u"-File"},
        {802, u"-TargetDir"},
        {803, u"-Installer"},
        {804, u"-Display"},
        {805, u"-Version"},
        {806, u"-Icon"},
        {807, u"-Settings"},
        {808, u"Settings file \"%s\" does not exist."},
        {809, u"Failed to parse the settings xml file \"%s\" due to bad syntax."},
        {810, u"Failed to parse settings xml file \"%s\" - wrong xml version."},
        {811, u"-Force"},
    };
    return table;
}

} // namespace

std::u16string LoadText(int id)
{
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? std::u16string() : it->second;
}

int LoadTextNumber(int id)
{
    return LeadingDecimal(LoadText(id));
}

std::u16string FormatText(const std::u16string& format, std::initializer_list<std::u16string> arguments)
{
    // Only "%s" is a placeholder; arguments are inserted as they are and never read as formats.
    std::u16string out;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            if (next != arguments.end()) out += *next++;
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::u16string FormatMessageId(int id, std::initializer_list<std::u16string> arguments)
{
    return FormatText(LoadText(id), arguments);
}
