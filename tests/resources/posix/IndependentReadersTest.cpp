// Stamped targets as other readers see them: pwinspect, and llvm-readobj, which shares no code with us.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"
#include "platform/Sha256.h"
#include "platform/Utf.h"
#include "resources/ResourceStamper.h"
#include "support/CommandRun.h"
#include "support/FileHelpers.h"
#include "support/ResourceBytes.h"
#include "support/StampFixture.h"
#include "support/VersionLayout.h"

namespace {

using testrun::CommandRun;
using testrun::RunCommand;

std::string Inspect() { return std::string(TEST_BINARY_DIR) + "/bin/pwinspect"; }

using Entry = std::tuple<std::string, std::string, int, long>;   // type, name, language, size

} // namespace

TEST(IndependentReaders, PwinspectReportsWhatThePipelineStamped)
{
    std::vector<std::uint8_t> package;
    // `package` is an out parameter: the helper fills it with the bytes it embedded, and the size
    // and hash checks below measure the report against them.
    const std::u16string target = stampfixture::StampedLikeThePipeline(package);
    const CommandRun run = RunCommand(Inspect() + " --json '" + ToUtf8(target) + "'");
    // Stops before the parse, which throws on output that is not JSON.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);

    EXPECT_EQ(report["package"]["size"], package.size());
    EXPECT_EQ(report["package"]["sha256"], platform::Sha256::Hex(platform::Sha256::Of(package)));
    std::map<int, std::map<int, std::string>> texts;   // id -> language -> text
    for (const auto& s : report["strings"]) texts[s["id"]][s["language"]] = s["text"];
    // Exact counts: a stamp that missed a language or added one would show here, before the texts
    // are compared.
    ASSERT_EQ(texts[519].size(), 7u);
    ASSERT_EQ(texts[516].size(), 7u);
    // Each text ends in its own language id, for example "Démo 1033", so a block written under the
    // wrong language is noticed. The two escaped bytes are é in UTF-8.
    for (const auto& [language, text] : texts[519]) EXPECT_EQ(text, "D\xC3\xA9mo " + std::to_string(language));
    for (const auto& [language, text] : texts[516]) EXPECT_EQ(text, "demo.qpk") << language;
    ASSERT_EQ(report["versions"].size(), 1u);
    EXPECT_EQ(report["versions"][0]["fixed"]["fileVersion"], "2.5.7.11");
    EXPECT_EQ(report["versions"][0]["fixed"]["productVersion"], "2.5.7.11");
    ASSERT_FALSE(report["versions"][0]["stringTables"].empty());
    std::map<std::string, std::string> versionStrings;
    for (const auto& s : report["versions"][0]["stringTables"][0]["strings"]) versionStrings[s["key"]] = s["value"];
    // The keys are counted first because operator[] on a map would quietly add an empty value for
    // a missing one.
    ASSERT_EQ(versionStrings.count("ProductVersion"), 1u);
    ASSERT_EQ(versionStrings.count("FileVersion"), 1u);
    EXPECT_EQ(versionStrings["ProductVersion"], "2.5.7.11");
    EXPECT_EQ(versionStrings["FileVersion"], "2.5.7.11");
    ASSERT_EQ(report["iconGroups"][0]["entries"].size(), 6u);
    for (const auto& e : report["iconGroups"][0]["entries"]) {
        // Rebuilt from the reported size and bit count with the fill 0x3C, then compared by hash,
        // so a picture stored under the wrong entry would not match.
        const auto image = resbytes::BitmapImage(e["width"], e["height"], e["bitCount"], 0x3C);
        EXPECT_EQ(e["image"]["sha256"], platform::Sha256::Hex(platform::Sha256::Of(image)));
    }
    bool foundBin = false;
    for (const auto& r : report["resources"])
        if (r["type"] == "BIN" && r["name"] == 300 && r["language"] == 1033 && r["size"] == package.size())
            foundBin = true;
    EXPECT_TRUE(foundBin);

    const CommandRun text = RunCommand(Inspect() + " '" + ToUtf8(target) + "'");
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("package BIN #300: 300000 bytes sha256 "), std::string::npos);
    EXPECT_NE(text.out.find("ProductVersion = \"2.5.7.11\""), std::string::npos);
}

TEST(IndependentReaders, PwinspectRefusesWhatIsNoReadableImage)
{
    const std::u16string folder = testfiles::NewFolder(u"inspect-bad");
    const std::u16string text = platform::JoinPath(folder, u"text.exe");
    ASSERT_TRUE(testfiles::Write(text, "MZ but nothing more"));
    const std::u16string cutBlock = stampfixture::CopyOfTarget(u"inspect-cut");
    // The first string has length 0; the second announces 9 units but only 'a' follows, so the
    // block ends inside it.
    ASSERT_TRUE(stampfixture::Change(cutBlock, ResourceKey::Id(6), ResourceKey::Id(33), 1033,
                                     std::vector<std::uint8_t>{0, 0, 9, 0, 'a', 0}));
    const std::u16string cutGroup = stampfixture::CopyOfTarget(u"inspect-group");
    ASSERT_TRUE(stampfixture::Change(cutGroup, ResourceKey::Id(14), ResourceKey::Id(100), 1033,
                                     std::vector<std::uint8_t>{0, 0, 1, 0, 2, 0}));
    for (const std::u16string& path : {text, cutBlock, cutGroup, platform::JoinPath(folder, u"missing.exe")}) {
        SCOPED_TRACE(ToUtf8(path));
        const CommandRun run = RunCommand(Inspect() + " --json '" + ToUtf8(path) + "'");
        EXPECT_EQ(run.exitCode, 1);
        // Nothing may reach standard output on failure, so a caller does not take half a report
        // for JSON; the error is exactly one line.
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(IndependentReaders, LlvmReadobjSeesTheSameResources)
{
    std::vector<std::uint8_t> package;
    const std::u16string target = stampfixture::StampedLikeThePipeline(package);
    const CommandRun readobj = RunCommand("llvm-readobj --coff-resources '" + ToUtf8(target) + "'");
    ASSERT_EQ(readobj.exitCode, 0) << readobj.err;
    // "Type: BIN [" or "Type: STRINGTABLE (ID 6) [", "Name: (ID 300) [", "Language: (ID 1033) [", "DataSize: 23".
    std::vector<Entry> seen;
    // Type, name and language are printed on enclosing lines and stay valid until the next of
    // their kind, so they are remembered here and a DataSize line completes one entry.
    std::string type, name;
    int language = 0;
    // The first group is lazy so that the optional id group can match: "STRINGTABLE (ID 6)" gives
    // "6", while "BIN" has no id and is taken as text. A greedy group would swallow the id as part
    // of the name.
    const std::regex typeLine(R"(^\s*Type: (.*?)(?: \(ID (\d+)\))? \[$)");
    const std::regex nameLine(R"(^\s*Name: (?:\(ID (\d+)\)|(.*)) \[$)");
    const std::regex languageLine(R"(^\s*Language: \(ID (\d+)\) \[$)");
    const std::regex sizeLine(R"(^\s*DataSize: (\d+)$)");
    std::istringstream lines(readobj.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, typeLine)) type = m[2].matched ? m[2].str() : m[1].str();
        else if (std::regex_match(line, m, nameLine)) name = m[1].matched ? m[1].str() : m[2].str();
        else if (std::regex_match(line, m, languageLine)) language = std::stoi(m[1]);
        else if (std::regex_match(line, m, sizeLine)) seen.emplace_back(type, name, language, std::stol(m[1]));
    }
    const CommandRun inspect = RunCommand(Inspect() + " --json '" + ToUtf8(target) + "'");
    ASSERT_EQ(inspect.exitCode, 0);
    std::vector<Entry> ours;
    // Numeric ids become decimal text, the form the regular expressions yield, so 6 and "6"
    // compare equal.
    const auto key = [](const nlohmann::json& k) {
        return k.is_string() ? k.get<std::string>() : std::to_string(k.get<int>());
    };
    const nlohmann::json report = nlohmann::json::parse(inspect.out);
    for (const auto& r : report["resources"])
        ours.emplace_back(key(r["type"]), key(r["name"]), r["language"], r["size"]);
    // Compared without sorting, so both readers must also list the resources in the same order.
    EXPECT_EQ(seen, ours);
    // Guards against two lists that agree because both are empty.
    EXPECT_NE(std::find(seen.begin(), seen.end(), Entry("BIN", "300", 1033, 300000)), seen.end());
}

TEST(IndependentReaders, PefileReadsEveryVersionStringAfterStamping)
{
    // The template stamped with versions of 1 to 9 characters, as the pipeline stamps them.
    const std::u16string templateFile = stampfixture::BuildPath("bin/PackageInstaller.exe");
    // Read before any stamp: these are the texts that the strings other than the two version
    // strings must still have in each copy.
    const auto templateStrings = versionlayout::TableStrings(
        stampfixture::Resource(templateFile, ResourceKey::Id(16), ResourceKey::Id(1), 1033).value_or(
            std::vector<std::uint8_t>{}));
    ASSERT_FALSE(templateStrings.empty());
    const std::u16string folder = testfiles::NewFolder(u"pefile");
    std::vector<std::pair<std::string, std::string>> stamped;   // file, value
    // The template goes in first, unstamped, so that the report also holds its fixed block for the
    // short versions to be compared with.
    std::string files = " '" + ToUtf8(templateFile) + "'";
    for (std::size_t n = 1; n <= 9; ++n) {
        const std::string value = std::string("1.2.3.456").substr(0, n);
        const std::u16string copy = platform::JoinPath(folder, FromUtf8(value) + u".exe");
        ASSERT_TRUE(platform::CopyFileReplacing(templateFile, copy));
        // Values under 7 characters have fewer than four numbers: the call then writes both
        // strings but reports a failure, so its result is no measure here.
        ResourceStamper(copy).StampVersion(FromUtf8(value));
        stamped.emplace_back(ToUtf8(copy), value);
        files += " '" + ToUtf8(copy) + "'";
    }
    const CommandRun run = RunCommand(TEST_PYTHON " " TEST_SOURCE_DIR "/tests/resources/posix/pefile_version.py" + files);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    for (const auto& [file, value] : stamped) {
        SCOPED_TRACE(value);
        const nlohmann::json& read = report[file];
        EXPECT_EQ(read["warnings"].size(), 0u) << read["warnings"];
        nlohmann::json expected = nlohmann::json::array();
        for (const auto& [key, text] : templateStrings) {
            const bool stampedKey = key == u"ProductVersion" || key == u"FileVersion";
            expected.push_back({ToUtf8(key), stampedKey ? value : ToUtf8(text)});
        }
        // A pair led by a string turns into an object member, so this expects one table under the
        // key 040904b0 and nothing else.
        EXPECT_EQ(read["tables"], nlohmann::json({{"040904b0", expected}}));
        EXPECT_EQ(read["translations"], nlohmann::json({"0x0409 0x04b0"}));
        // Texts of four numbers also set the fixed block; shorter ones leave the template's.
        const long fourth = value.size() >= 7 ? std::stol(value.substr(6)) : -1;
        const nlohmann::json fixed = fourth < 0 ? report[ToUtf8(templateFile)]["fixed"][0]
                                                : nlohmann::json({0x00010002, 0x00030000 + fourth, 0x00010002,
                                                                  0x00030000 + fourth});
        EXPECT_EQ(read["fixed"], nlohmann::json({fixed}));
    }
}
