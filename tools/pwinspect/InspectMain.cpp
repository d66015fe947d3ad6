// pwinspect [--json] FILE: the resources of an executable, for people and for tests.
#include <cstdio>
#include <string>

#include "ResourceReport.h"
#include "platform/Platform.h"

namespace {

constexpr int ExitListed = 0;
// Also returned when the output itself could not be written, after --help and --version too.
constexpr int ExitUnreadable = 1;
constexpr int ExitUsage = 2;

constexpr char UsageLine[] = "usage: pwinspect [--json] FILE\n";

constexpr char HelpText[] =
    "usage: pwinspect [--json] FILE\n"
    "       pwinspect --help | --version\n"
    "\n"
    "Lists what a Windows executable carries: its resources, the string tables, the version\n"
    "record, the icon groups and the digest of the embedded package (BIN #300).\n"
    "\n"
    "  --json     one JSON object instead of text; it may stand before or after FILE\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n"
    "  --         ends the options: a FILE that starts with a dash may follow\n"
    "\n"
    "Exit codes:\n"
    "  0  the listing was printed\n"
    "  1  the file cannot be read, is no PE image, or one of the listed resources is malformed\n"
    "     (one line on stderr says which)\n"
    "  2  a bad command line (the usage line on stderr)\n";

// The result of fwrite is not looked at, because a short write leaves the stream's error flag set
// and ferror reports it. The flush comes first, so that a full disk or closed pipe shows up here
// and not after main has chosen its exit code.
bool Print(FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

struct Request {
    bool help = false;
    bool version = false;
    bool json = false;
    std::vector<std::u16string> files;
};

// False for an unknown option; a lone "-" is a file name.
bool ParseRequest(const std::vector<std::u16string>& arguments, Request& request)
{
    // Turned off by the first "--", after which each argument is a file name: "-- --json" asks for
    // a file called "--json".
    bool options = true;
    // Starts at 1 because entry 0 is the program's own name.
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::u16string& argument = arguments[at];
        if (options && argument == u"--") options = false;
        else if (options && argument == u"--json") request.json = true;
        else if (options && argument == u"--help") request.help = true;
        else if (options && argument == u"--version") request.version = true;
        else if (options && argument.size() > 1 && argument[0] == u'-') return false;
        else request.files.push_back(argument);
    }
    return true;
}

} // namespace

// Parses the command line, builds the whole report in memory and prints it in one go, so a file
// that fails leaves stdout empty and its reason on stderr.
int main(int argc, char** argv)
{
    // Has to come before platform::Arguments(), which hands the arguments back as UTF-16.
    platform::SetArguments(argc, argv);
    Request request;
    if (!ParseRequest(platform::Arguments(), request)) {
        Print(stderr, UsageLine);
        return ExitUsage;
    }
    // Help wins over --version, and both come before the file count is checked, so neither needs a
    // FILE. An unknown option has already ended the run by now.
    if (request.help) return Print(stdout, HelpText) ? ExitListed : ExitUnreadable;
    if (request.version)
        return Print(stdout, std::string("pwinspect ") + PWINSPECT_VERSION + "\n") ? ExitListed : ExitUnreadable;
    if (request.files.size() != 1) {
        Print(stderr, UsageLine);
        return ExitUsage;
    }
    nlohmann::ordered_json report;
    std::string error;
    if (!BuildResourceReport(request.files.front(), report, error)) {
        Print(stderr, error + "\n");
        return ExitUnreadable;
    }
    // dump gives no newline at its end, so one is added; the text form already ends each line with
    // its own.
    return Print(stdout, request.json ? report.dump(2) + "\n" : RenderResourceReport(report)) ? ExitListed
                                                                                             : ExitUnreadable;
}
