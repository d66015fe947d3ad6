// Logs write only files of their own (Windows): a hard link at a log's name keeps its other name's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <windows.h>

#include "cli/RunLog.h"
#include "platform/DiagnosticLog.h"

using namespace cli;

namespace fs = std::filesystem;

namespace {

// Plants a hard link and then a folder at the name of each of two logs and expects the writer to
// report failure both times. After the link is tried, Read checks that the linked file still has
// its bytes. Once the name is free again the same writer must succeed, which shows that the
// refusals came from what was planted and not from a wrong path.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PlantedLogWin, AHardLinkOrAFolderAtTheLogsNameIsLeftAlone)
{
    const fs::path root = fs::temp_directory_path() / ("pw-planted-" + std::to_string(std::random_device{}()));
    const fs::path program = root / "bin";
    fs::create_directories(program / "temp");
    const fs::path victim = root / "victim";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a link is made to it.
    std::ofstream(victim, std::ios::binary) << "someone else's bytes";
    const fs::path runLog = program / "temp" / "VexaInstallGen.log";
    const fs::path diagnostic = program / "temp" / "resmx.log";

    struct Write {
        const char* label;
        fs::path at;
        // A plain function pointer is enough because the lambdas capture nothing; each uses just
        // one of the two paths.
        bool (*write)(const fs::path& program, const fs::path& at);
    };
    const Write writes[] = {
        {"run log", runLog,
         [](const fs::path& folder, const fs::path&) {
             RunLog log;
             return log.Open(folder.u16string());
         }},
        {"diagnostic log", diagnostic,
         [](const fs::path&, const fs::path& at) { return platform::WriteNarrowText(at.u16string(), {u"2"}); }},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.label);
        // Takes the new name first, then the existing file. Without the link the write would
        // succeed, so the test stops here if it can't be made.
        ASSERT_TRUE(CreateHardLinkW(write.at.wstring().c_str(), victim.wstring().c_str(), nullptr));
        EXPECT_FALSE(write.write(program, write.at));
        EXPECT_EQ(Read(victim), "someone else's bytes");
        // Removes one of the file's two names; the victim keeps its data for the next log.
        fs::remove(write.at);

        fs::create_directory(write.at);
        EXPECT_FALSE(write.write(program, write.at));
        fs::remove(write.at);

        EXPECT_TRUE(write.write(program, write.at));   // a file of its own is still written
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
