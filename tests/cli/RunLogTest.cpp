// The run log file: place, encoding, replacement and the exclusive hold of a running log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "cli/RunLog.h"

using namespace cli;

namespace fs = std::filesystem;

namespace {

// A fresh folder standing in for the program's folder.
class RunLogTest : public testing::Test {
protected:
    // The random number in the name keeps test runs that share the temporary folder apart.
    void SetUp() override
    {
        std::random_device random;
        programFolder = fs::temp_directory_path() / ("pw-runlog-" + std::to_string(random()));
        fs::create_directories(programFolder);
    }
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(programFolder, ignored);
    }
    std::u16string Folder() const { return programFolder.u16string(); }
    fs::path LogPath() const { return programFolder / "temp" / "VexaInstallGen.log"; }
    // Binary mode matters: in text mode Windows would turn CR LF pairs into LF and the byte
    // comparisons would no longer hold.
    std::string LogBytes() const
    {
        std::ifstream in(LogPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path programFolder;
};

// The size is passed along because the texts contain zero bytes; built from the pointer alone, the
// string would end at the first of them.
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// A line break inside an entry stays a single LF unit; only the end of the entry adds CR LF.
// "A\nb" is thus three units plus two, or 10 bytes.
TEST_F(RunLogTest, EntriesAreUtf16LittleEndianWithoutMarkEachEndedByCrLf)
{
    RunLog log;
    ASSERT_TRUE(log.Open(Folder()));
    EXPECT_TRUE(fs::is_directory(programFolder / "temp"));
    // Open creates the file at once and writes no byte order mark, so it is still empty here.
    EXPECT_EQ(fs::file_size(LogPath()), 0u);
    log.Write(u"A\nb");
    log.Write(u"\u00e9\u20ac");  // units above 0xFF keep their high byte second
    log.Write(u"");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // The euro sign 0x20AC appears as AC 20, low byte first. The empty entry adds just its four
    // bytes of line end.
    const std::string expected = Bytes("A\0\n\0b\0\r\0\n\0", 10) + Bytes("\xe9\0\xac\x20\r\0\n\0", 8) +
                                 Bytes("\r\0\n\0", 4);
    EXPECT_EQ(LogBytes(), expected);
}

TEST_F(RunLogTest, ANewRunReplacesTheOldLog)
{
    {
        // There is no Close here on purpose: leaving the block destroys the log, and that alone
        // must release the file, or the Open below would fail.
        RunLog first;
        ASSERT_TRUE(first.Open(Folder()));
        first.Write(u"a long first entry that the second run must not leave behind");
    }
    RunLog second;
    ASSERT_TRUE(second.Open(Folder()));
    second.Write(u"ok");
    second.Close();
    EXPECT_EQ(LogBytes(), Bytes("o\0k\0\r\0\n\0", 8));
}

// The log needs a folder named "temp", and a file of that name must be neither replaced nor
// written to. Its 12 bytes are the length of "not a folder".
TEST_F(RunLogTest, AFileNamedTempPreventsTheLog)
{
    { std::ofstream(programFolder / "temp", std::ios::binary) << "not a folder"; }
    RunLog log;
    EXPECT_FALSE(log.Open(Folder()));
    log.Write(u"lost");  // no log: nothing happens
    log.Close();
    EXPECT_TRUE(fs::is_regular_file(programFolder / "temp"));
    EXPECT_EQ(fs::file_size(programFolder / "temp"), 12u);
}

// Open makes the "temp" folder but not the program folder above it, so a path with missing parents
// fails just as an empty one does.
TEST_F(RunLogTest, AnUnusableProgramFolderGivesNoLog)
{
    RunLog log;
    EXPECT_FALSE(log.Open(u""));
    EXPECT_FALSE(log.Open((programFolder / "missing" / "deeper").u16string()));
    EXPECT_FALSE(log.IsOpen());
}

// The second Open must fail before it empties the file; otherwise the first run would lose its
// entries. Reading stays possible while the log is held, as the check before the first Close needs
// it.
TEST_F(RunLogTest, AHeldLogLeavesTheSecondRunWithoutLogAndUntouched)
{
    RunLog first;
    ASSERT_TRUE(first.Open(Folder()));
    first.Write(u"one");

    RunLog second;
    EXPECT_FALSE(second.Open(Folder()));
    second.Write(u"two");
    EXPECT_EQ(LogBytes(), Bytes("o\0n\0e\0\r\0\n\0", 10));  // not emptied, nothing added

    first.Write(u"x");  // the first run writes on as before
    first.Close();
    // The 10 bytes from before are followed by the 6 of "x" and its line end, so the failed
    // attempt did not disturb the first run's write position.
    EXPECT_EQ(LogBytes(), Bytes("o\0n\0e\0\r\0\n\0x\0\r\0\n\0", 16));

    ASSERT_TRUE(second.Open(Folder()));  // free again once the holder closed it
    EXPECT_EQ(LogBytes(), "");
}

} // namespace
