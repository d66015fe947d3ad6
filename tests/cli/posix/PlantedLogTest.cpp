// Logs write only files of their own: whatever is planted at a log's name or as its folder is left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/RunLog.h"
#include "platform/DiagnosticLog.h"

using namespace cli;

namespace fs = std::filesystem;

namespace {

// Runs two log writers, RunLog and platform::WriteNarrowText, against names and folders that are
// already taken. The fixture builds a scratch tree with a program folder and, beside it, a folder
// holding a victim file, and Logs() wraps both writers behind one call that reports success. The
// tests plant something at the log's path or swap the temp folder for a link, call the writer, and
// then use Read to see whether the victim changed. The last test checks the opposite side: an
// ordinary leftover file must still be replaced whole.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class PlantedLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("pw-planted-" + std::to_string(random()));
        program = root / "bin";
        fs::create_directories(program / "temp");
        fs::create_directories(root / "elsewhere");
        Write(root / "elsewhere" / "victim", "someone else's bytes");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, so a leftover entry can't turn
        // cleanup into a test failure.
        fs::remove_all(root, ignored);
    }

    // Both logs, each writing its file in the folder "temp" beside the program.
    struct Log {
        const char* label;
        std::string name;
        // Returns whether the log was written; the tests expect false whenever the path is taken
        // by something foreign.
        std::function<bool(const fs::path& program)> write;
    };
    static std::vector<Log> Logs()
    {
        return {
            {"run log", "VexaInstallGen.log",
             [](const fs::path& program) {
                 // Open gets only the program folder and finds temp and the file name itself, so
                 // the name listed here must match the one RunLog uses.
                 RunLog log;
                 if (!log.Open(program.u16string())) return false;
                 log.Write(u"entry");
                 return true;
             }},
            {"diagnostic log", "resmx.log",
             [](const fs::path& program) {
                 return platform::WriteNarrowText((program / "temp" / "resmx.log").u16string(), {u"2\r\n", u"file x"});
             }},
        };
    }

    fs::path root, program;
};

struct Planting {
    const char* label;
    std::function<void(const fs::path& log, const fs::path& victim)> plant;
};

TEST_F(PlantedLogTest, APlantedFileAtTheLogsNameIsNeitherWrittenNorEmptied)
{
    // Opening a FIFO for writing normally blocks until a reader comes, so a writer that simply
    // opened the name would hang here.
    const Planting plantings[] = {
        {"hard link", [](const fs::path& log, const fs::path& victim) { fs::create_hard_link(victim, log); }},
        {"symbolic link", [](const fs::path& log, const fs::path& victim) { fs::create_symlink(victim, log); }},
        {"dangling link", [](const fs::path& log, const fs::path& victim) {
             // The target doesn't exist yet; a writer that followed the link would create it,
             // which the check for "not-yet" would catch.
             fs::create_symlink(victim.parent_path() / "not-yet", log);
         }},
        {"FIFO", [](const fs::path& log, const fs::path&) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& log, const fs::path&) { fs::create_directory(log); }},
    };
    for (const Log& log : Logs()) {
        for (const Planting& planting : plantings) {
            SCOPED_TRACE(std::string(log.label) + ", " + planting.label);
            const fs::path at = program / "temp" / log.name;
            const fs::path victim = root / "elsewhere" / "victim";
            planting.plant(at, victim);
            EXPECT_FALSE(log.write(program));
            // A hard link shares the file's data, so even emptying the log before refusing it
            // would show up here.
            EXPECT_EQ(Read(victim), "someone else's bytes");
            EXPECT_FALSE(fs::exists(root / "elsewhere" / "not-yet"));
            // Removes the link itself and not its target, so the victim survives and the name is
            // free for the next planting.
            fs::remove_all(at);
        }
    }
}

TEST_F(PlantedLogTest, ALinkedTempFolderIsNotFollowed)
{
    // fs::remove only deletes an empty folder, which temp still is after SetUp.
    fs::remove(program / "temp");
    fs::create_directory_symlink(root / "elsewhere", program / "temp");
    for (const Log& log : Logs()) {
        SCOPED_TRACE(log.label);
        EXPECT_FALSE(log.write(program));
        EXPECT_FALSE(fs::exists(root / "elsewhere" / log.name));
    }
    EXPECT_EQ(Read(root / "elsewhere" / "victim"), "someone else's bytes");
}

TEST_F(PlantedLogTest, AnOwnLogIsStillReplaced)
{
    for (const Log& log : Logs()) {
        SCOPED_TRACE(log.label);
        // 200 bytes are more than either log writes, so an overwrite without truncation would
        // leave x's at the end.
        Write(program / "temp" / log.name, std::string(200, 'x'));
        EXPECT_TRUE(log.write(program));
        const std::string bytes = Read(program / "temp" / log.name);
        // The explicit length keeps the zero bytes: "entry" and a line end are 7 UTF-16 units, 14
        // bytes. The diagnostic log is narrow text, its two pieces joined with nothing between
        // them.
        EXPECT_TRUE(bytes == std::string("e\0n\0t\0r\0y\0\r\0\n\0", 14) || bytes == "2\r\nfile x") << bytes;
    }
}

} // namespace
