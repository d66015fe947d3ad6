// Real executables no test wrote survive stamping: mingw-built probes (x86_64 unstripped and stripped,
// i686) and the PE programs shipped with wine. An independent reader (llvm-readobj) must agree with
// ours, and the x86_64 programs must still run under wine and find the stamped resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/Utf.h"
#include "formats/ResourceImage.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"
#include "support/ResourceSnapshot.h"
#include "support/VersionSample.h"

using namespace testpe;
namespace fs = std::filesystem;

namespace {

const fs::path WineWindows = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";

struct RunResult {
    int code = -1;
    std::string output;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

RunResult Capture(const std::string& command)
{
    RunResult run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool HaveTool(const std::string& name) { return Capture("command -v " + name).code == 0; }

// Under wine, in a prefix of this build; `seconds` bounds a program that does not end by itself.
RunResult Wine(const std::string& session, const fs::path& program, const std::string& arguments, int seconds = 60,
               bool display = false)
{
    // Window programs get a prefix of their own: a wine session keeps the display its desktop
    // process started with, so one started without a display (by the console runs) cannot show windows.
    // Each test has prefixes of its own, so parallel tests never share a wine server.
    const std::string prefix =
        std::string(TEST_BINARY_DIR) + "/wineprefix-resources-" + session + (display ? "-gui" : "");
    const std::string runner = std::string(TEST_SOURCE_DIR) + "/scripts/wine-run.sh";
    // The prefix is made once, outside the time limit of the program itself.
    Capture("timeout 300 sh " + Quote(runner) + " " + Quote(prefix) + " cmd.exe /c exit 0");
    std::string command = "timeout -s KILL " + std::to_string(seconds) + " sh " + Quote(runner) + " " +
                          Quote(prefix) + " " + Quote(program.string()) + " " + arguments;
    if (display) {
        // End the session of the previous window program, whose display is gone.
        Capture("WINEPREFIX=" + Quote(prefix) + " wineserver -k; WINEPREFIX=" + Quote(prefix) + " wineserver -w");
        command = "xvfb-run -a " + command;
    }
    RunResult run = Capture(command);
    // A client that starts while its server is shutting down fails before the program runs; once more.
    if (run.output.find("wine client error") != std::string::npos) run = Capture(command);
    return run;
}

Bytes ReadFile(const fs::path& path) { return ToBytes(testfiles::Read(path.u16string())); }

// The resources as llvm-readobj lists them: "type/name/language" -> size.
std::map<std::string, std::uint32_t> ReadobjResources(const std::string& listing)
{
    std::map<std::string, std::uint32_t> resources;
    const std::regex typeLine(R"(^  Type: (.*) \[$)"), nameLine(R"(^    Name: (.*) \[$)"),
        languageLine(R"(^      Language: \(ID (\d+)\) \[$)"), sizeLine(R"(^\s+DataSize: (\d+)$)"),
        idForm(R"(^(?:.*\s)?\(ID (\d+)\)$)");
    auto key = [&](const std::string& text) {
        std::smatch m;
        return std::regex_match(text, m, idForm) ? "#" + m[1].str() : text;
    };
    std::string type, name, language;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, typeLine)) type = key(m[1]);
        else if (std::regex_match(line, m, nameLine)) name = key(m[1]);
        else if (std::regex_match(line, m, languageLine)) language = m[1];
        else if (std::regex_match(line, m, sizeLine))
            resources[type + "/" + name + "/" + language] = std::uint32_t(std::stoul(m[1]));
    }
    return resources;
}

std::map<std::string, std::uint32_t> Sizes(const Snapshot& snapshot)
{
    std::map<std::string, std::uint32_t> sizes;
    for (const auto& [key, entry] : snapshot) sizes[key] = static_cast<std::uint32_t>(entry.bytes.size());
    return sizes;
}

Bytes StringBlock(const std::vector<std::pair<int, std::u16string>>& entries)
{
    Bytes block;
    for (int slot = 0; slot < 16; ++slot) {
        std::u16string text;
        for (const auto& [s, t] : entries)
            if (s == slot) text = t;
        block.push_back(std::uint8_t(text.size()));
        block.push_back(std::uint8_t(text.size() >> 8));
        for (char16_t c : text) {
            block.push_back(std::uint8_t(c));
            block.push_back(std::uint8_t(c >> 8));
        }
    }
    return block;
}

Bytes Pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(0xA5 ^ (i * 13));
    return bytes;
}

// The image bytes of a one-image .ico file.
Bytes IconImage(const fs::path& ico)
{
    const Bytes file = ReadFile(ico);
    const std::uint32_t size = U32At(file, 6 + 8), offset = U32At(file, 6 + 12);
    return Bytes(file.begin() + offset, file.begin() + offset + size);
}

struct Stamps {
    Bytes strings = StringBlock({{4, u"pkg.qpk"}, {7, u"Stamped \u00e9 name"}});
    Bytes version;
    Bytes package = Pattern(300 * 1024);
    Bytes icon;
    std::uint16_t iconId = 1;
};

// Four update cycles, one per resource, as the stamper does them.
void StampAll(const fs::path& target, const Stamps& s, Snapshot& expected)
{
    const std::u16string path = target.u16string();
    struct Write {
        ResourceKey type, name;
        const Bytes* bytes;
        std::string key;
    };
    const Write writes[] = {
        {ResourceKey::Id(6), ResourceKey::Id(33), &s.strings, SnapshotKey(u"#6", u"#33", 1033)},
        {ResourceKey::Id(16), ResourceKey::Id(1), &s.version, SnapshotKey(u"#16", u"#1", 1033)},
        {ResourceKey::Name(u"BIN"), ResourceKey::Id(300), &s.package, SnapshotKey(u"BIN", u"#300", 1033)},
        {ResourceKey::Id(3), ResourceKey::Id(s.iconId), &s.icon,
         SnapshotKey(u"#3", u"#" + FromUtf8(std::to_string(s.iconId)), 1033)},
    };
    for (const Write& w : writes) {
        ResourceUpdate update;
        ASSERT_EQ(update.Begin(path), FormatStatus::Ok) << w.key;
        ASSERT_TRUE(update.Update(w.type, w.name, 1033, *w.bytes));
        ASSERT_EQ(update.End(false), FormatStatus::Ok) << w.key;
        auto& entry = expected[w.key];
        entry.bytes = *w.bytes;   // the code page of a replaced resource stays
    }
}

// What an independent reader says about the file agrees with ours and with its input.
void CheckWithReadobj(const fs::path& input, const fs::path& output, const Snapshot& ours)
{
    const RunResult listing = Capture("llvm-readobj --coff-resources --sections --file-headers " + Quote(output.string()));
    ASSERT_EQ(listing.code, 0) << listing.output.substr(0, 2000);
    EXPECT_EQ(listing.output.find("warning"), std::string::npos);
    EXPECT_EQ(ReadobjResources(listing.output), Sizes(ours));

    const RunResult original = Capture("llvm-readobj --sections --file-headers " + Quote(input.string()));
    std::smatch m;
    for (const char* field : {"SymbolCount", "StringTableSize", "SectionAlignment", "FileAlignment"}) {
        const std::regex pattern(std::string(field) + ": (\\S+)");
        std::string before, after;
        if (std::regex_search(original.output, m, pattern)) before = m[1];
        if (std::regex_search(listing.output, m, pattern)) after = m[1];
        EXPECT_EQ(after, before) << field;
    }
    // Every section name (long names through the string table) is still there.
    const std::regex nameLine(R"(Name: (\S+) \()");
    std::set<std::string> namesBefore, namesAfter;
    for (auto it = std::sregex_iterator(original.output.begin(), original.output.end(), nameLine); it != std::sregex_iterator(); ++it)
        namesBefore.insert((*it)[1]);
    for (auto it = std::sregex_iterator(listing.output.begin(), listing.output.end(), nameLine); it != std::sregex_iterator(); ++it)
        namesAfter.insert((*it)[1]);
    for (const std::string& name : namesBefore) EXPECT_TRUE(namesAfter.count(name)) << name;
}

void CheckHeaders(const fs::path& input, const fs::path& output)
{
    const std::vector<std::string> known = CheckImage(ReadFile(input));
    for (const std::string& problem : CheckImage(ReadFile(output)))
        if (std::find(known.begin(), known.end(), problem) == known.end()) ADD_FAILURE() << problem;
}

// Our reader, the header checks and llvm-readobj all see exactly the expected resources.
void CheckStamped(const fs::path& input, const fs::path& target, const Snapshot& expected)
{
    FormatStatus rc = FormatStatus::NotOpened;
    const Snapshot after = SnapshotResources(target.u16string(), &rc);
    ASSERT_EQ(rc, FormatStatus::Ok);
    EXPECT_EQ(SnapshotDifferences(expected, after), "");
    CheckHeaders(input, target);
    if (HaveTool("llvm-readobj")) CheckWithReadobj(input, target, after);
}

} // namespace

TEST(RealExecutables, MingwProbesKeepWorking)
{
    const fs::path fixtures = fs::path(TEST_BINARY_DIR) / "fixtures";
    if (!fs::exists(fixtures / "probe-x64.exe")) GTEST_SKIP() << "probe fixtures were not built";
    const bool wine = HaveTool("wine");
    struct Case {
        const char* variant;
        bool pinned;   // .reloc renamed: the loader finds it by its directory, but we may not move it
    };
    for (const Case& c : {Case{"x64", false}, Case{"x64-stripped", false}, Case{"x64-stripped", true}, Case{"x86", false}}) {
        const std::string variant = c.variant;
        SCOPED_TRACE(variant + (c.pinned ? ", .reloc pinned" : ""));
        const fs::path folder = testfiles::NewFolder(u"probe");
        fs::path input = fixtures / ("probe-" + variant + ".exe");
        if (c.pinned) {
            Bytes bytes = ReadFile(input);
            const std::size_t at = ToString(bytes).find(std::string(".reloc\0\0", 8));
            ASSERT_NE(at, std::string::npos);
            bytes[at + 6] = 'x';
            input = folder / "pinned.exe";
            testfiles::Write(input.u16string(), ToString(bytes));
        }
        const fs::path target = folder / "probe.exe";
        fs::copy_file(input, target);

        Snapshot expected = SnapshotResources(target.u16string());
        ASSERT_EQ(expected.size(), 6u);
        Stamps stamps;
        stamps.version =
            SampleVersionResource({{u"ProductVersion", u"2.3.4.5"}, {u"FileVersion", u"2.3.4.5"}}, {2, 3, 4, 5});
        stamps.icon = IconImage(fixtures / "probe2.ico");
        StampAll(target, stamps, expected);

        CheckStamped(input, target, expected);
        if (c.pinned) {
            // The resources moved into a new last section; the old one stays as dead bytes.
            const std::string listing = Capture("llvm-readobj --sections " + Quote(target.string())).output;
            EXPECT_NE(listing.find("Name: .oldrsrc"), std::string::npos);
            EXPECT_GT(listing.rfind("Name: .rsrc"), listing.find("Name: .relocx"));
        }

        // The i686 probe only checks structurally: this wine has no 32-bit loader.
        if (!wine || variant == "x86") continue;
        const RunResult run = Wine("probe", target, "");
        EXPECT_EQ(run.code, 0) << run.output;
        for (const char* line : {"string519=Stamped \xC3\xA9 name", "string516=pkg.qpk", "bin300=307200 a5a8",
                                 "named=12", "icon=1", "version=2.3.4.5", "fixed=2.3.4.5"})
            EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

TEST(RealExecutables, WineProgramsKeepWorking)
{
    if (!fs::exists(WineWindows / "hostname.exe")) GTEST_SKIP() << "no wine PE programs here";
    const bool wine = HaveTool("wine");
    const bool display = HaveTool("xvfb-run");
    struct Case {
        const char* program;
        std::string arguments;
        int exitCode;   // -1: a window program, which must still be running after a few seconds
    };
    const Case cases[] = {
        {"hostname.exe", "", 0},
        {"cmd.exe", "/c exit 7", 7},
        {"notepad.exe", "", -1},
        {"regedit.exe", "", -1},
        {"winver.exe", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const fs::path input = WineWindows / c.program;
        if (!fs::exists(input)) continue;
        const fs::path target = fs::path(testfiles::NewFolder(u"wineprog")) / c.program;
        fs::copy_file(input, target);

        Snapshot expected = SnapshotResources(target.u16string());
        Stamps stamps;
        stamps.version = SampleVersionResource();
        stamps.icon = Pattern(744);
        stamps.iconId = 9001;   // a new image: the program's own icons stay as they were
        StampAll(target, stamps, expected);

        CheckStamped(input, target, expected);

        if (!wine) continue;
        if (c.exitCode >= 0) {
            const RunResult original = Wine("programs", input, c.arguments);
            const RunResult stamped = Wine("programs", target, c.arguments);
            EXPECT_EQ(stamped.code, c.exitCode) << stamped.output;
            EXPECT_EQ(stamped.output, original.output);
        } else if (display) {
            // Killed by the time limit (137) means it started and kept running.
            const RunResult stamped = Wine("programs", target, c.arguments, 6, true);
            EXPECT_EQ(stamped.code, 137) << stamped.output;
        }
    }
}
