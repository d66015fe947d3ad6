// pwinspect FILE, pwinspect --json FILE: the resources of an executable, for people and for tests.
#include <cstdio>
#include <string>

#include "inspect/ResourceReport.h"
#include "platform/Platform.h"

namespace {

// Prints the resource report of one file as JSON or as readable text. The exit code is 0 when the
// report was printed, 1 when it could not be built and 2 for a wrong command line.
void Print(FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv)
{
    platform::SetArguments(argc, argv);
    const std::vector<std::u16string> arguments = platform::Arguments();
    const bool json = arguments.size() == 3 && arguments[1] == u"--json";
    // The count includes the program name, so three arguments pass only when the middle one is
    // `--json`.
    if (arguments.size() != (json ? 3u : 2u)) {
        Print(stderr, "usage: pwinspect [--json] FILE\n");
        return 2;
    }
    nlohmann::ordered_json report;
    std::string error;
    if (!BuildResourceReport(arguments.back(), report, error)) {
        Print(stderr, error + "\n");
        return 1;
    }
    Print(stdout, json ? report.dump(2) + "\n" : RenderResourceReport(report));
    return 0;
}
