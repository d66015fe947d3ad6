// Stand-ins for a first running instance, for the end-to-end tests of unattended runs.
//   pw_e2e_helper hold NAME [PROGRAM-FOLDER]  holds the single-instance marker NAME (and, with a
//       folder, that folder's run log, as a running command-line run does), prints "held", and
//       lets go when its standard input ends.
//   pw_e2e_helper tempdir                     prints the temporary folder in which the generator makes
//       the private folder it copies into.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/RunLog.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

using platform::FromUtf8;
using platform::ToUtf8;
using cli::RunLog;

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 1 && words[0] == "tempdir") {
        std::u16string folder = platform::TempFolder();
        if (!folder.empty()) folder.pop_back();   // the separator
        std::printf("%s\n", ToUtf8(platform::RemoveFileSpec(folder)).c_str());
        return 0;
    }
    if ((words.size() == 2 || words.size() == 3) && words[0] == "hold") {
        bool alreadyExists = false;
        const platform::InstanceHandle marker = platform::CreateInstanceMarker(FromUtf8(words[1]), alreadyExists);
        if (marker == 0 || alreadyExists) {
            std::printf("not held\n");
            return 3;
        }
        RunLog log;
        if (words.size() == 3) {
            if (!log.Open(FromUtf8(words[2]))) {
                std::printf("no log\n");
                return 4;
            }
            log.Write(u"first run");
        }
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        log.Close();
        platform::CloseInstanceMarker(marker);
        return 0;
    }
    std::fprintf(stderr, "usage: pw_e2e_helper hold NAME [PROGRAM-FOLDER] | tempdir\n");
    return 2;
}
