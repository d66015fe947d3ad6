// Reading every resource pwinspect reports, each bounds-checked, into one JSON document.
#include "ResourceReport.h"

#include <set>
#include <utility>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Sha256.h"
#include "platform/Utf.h"
#include "pe/ByteReader.h"
#include "pe/FormatStatus.h"
#include "pe/PeFormat.h"
#include "pe/PeImage.h"
#include "pe/ResourceTree.h"
#include "formats/IconFile.h"
#include "formats/LoaderSearch.h"
#include "formats/VersionNodes.h"
#include "text/AsciiText.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint16_t PackageId = 300;
constexpr std::size_t HashChunk = 1 << 20;
// Up to this size the package's bytes are also given as hex, for tests that compare them.
constexpr std::uint32_t PackageHexLimit = 16u << 20;

// A named key becomes a JSON string and a numbered one a JSON number, so the name "300" and the id
// 300 stay distinct. KeyText relies on this difference.
Json KeyJson(const ResourceKey& key)
{
    return key.isName ? Json(ToUtf8(key.name)) : Json(key.id);
}

// Takes what KeyJson made: the string BIN prints as "BIN" in quotes, the number 300 as #300.
std::string KeyText(const Json& key)
{
    return key.is_string() ? "\"" + key.get<std::string>() + "\"" : "#" + std::to_string(key.get<int>());
}

// Reads 16-bit units up to the first zero or the end of the bytes, whichever comes first. The
// terminator is therefore optional and is left out of the result, and an odd last byte is ignored.
std::u16string Units(std::span<const std::uint8_t> bytes)
{
    ByteReader reader(bytes);
    std::u16string text;
    std::uint16_t unit = 0;
    while (reader.Remaining() >= 2 && reader.ReadU16(unit) && unit != 0) text.push_back(static_cast<char16_t>(unit));
    return text;
}

// Size and digest of a resource, read in pieces so that a big package is never held whole.
bool Digest(const ResourceData& data, Json& out)
{
    platform::Sha256 hash;
    // With a source the bytes are fetched piece by piece at data.offset; without one they are
    // already in data.bytes.
    if (data.source) {
        std::vector<std::uint8_t> chunk;
        for (std::uint64_t done = 0; done < data.size;) {
            // The last piece is cut to what remains, so no byte past the resource is hashed. A
            // size of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB, and a size of 0 skips the loop
            // and gives the digest of no bytes.
            chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(HashChunk, data.size - done)));
            if (!data.source->ReadAt(data.offset + done, chunk)) return false;
            hash.Update(chunk);
            done += chunk.size();
        }
    } else {
        hash.Update(data.bytes);
    }
    out = Json{{"size", data.Size()}, {"sha256", platform::Sha256::Hex(hash.Finish())}};
    return true;
}

// Walks the resource tree once, sorting string blocks, version resources and icon groups into
// separate arrays, then adds the results that need a lookup: the flattened version and the package
// digest. The tree is held by reference and must outlive the builder. After Build returns false,
// error holds the reason.
class ReportBuilder {
public:
    explicit ReportBuilder(const ResourceTree& resources) : tree(resources) {}

    bool Build(Json& report)
    {
        // The arrays exist even when nothing is found, so each key is present in a finished report
        // and the renderer can loop over it unchecked.
        Json resources = Json::array();
        Json strings = Json::array();
        Json versions = Json::array();
        Json groups = Json::array();
        bool ok = true;
        tree.ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                                 const ResourceData& data) {
            Json entry = {{"type", KeyJson(type)}, {"name", KeyJson(name)}, {"language", language},
                          {"size", data.Size()}, {"codePage", data.codePage}};
            // Repeats the number under a key that exists just for numbered resources, so a reader
            // can tell them apart without testing the type of "name".
            if (!name.isName) entry["id"] = name.id;
            // The size is tested before the read, so at most 16 MiB is held here; a package of
            // exactly that size still gets its hex. A failed read leaves "hex" out and does not
            // end the report.
            if (IsPackage(type, name) && data.Size() <= PackageHexLimit) {
                std::vector<std::uint8_t> bytes;
                if (data.Read(bytes)) entry["hex"] = Hex(bytes);
            }
            resources.push_back(std::move(entry));
            // The callback returns nothing and so cannot stop the walk. Once ok is false the later
            // resources are no longer parsed, which keeps the first reason in error. A type given
            // by name has no number to compare with the types below.
            if (!ok || type.isName) return;
            if (type.id == pe::ResourceTypeString) ok = AddStrings(name, language, data, strings);
            else if (type.id == pe::ResourceTypeVersion) ok = AddVersion(name, language, data, versions);
            else if (type.id == pe::ResourceTypeGroupIcon) ok = AddIconGroup(name, language, data, groups);
        });
        if (!ok) return false;
        report["resources"] = std::move(resources);
        report["strings"] = std::move(strings);
        // Must run before the next line, which moves versions away. The order of these assignments
        // is also the order of the keys in the output, as ordered_json keeps insertion order.
        report["version"] = LoaderVersion(versions);
        report["versions"] = std::move(versions);
        report["iconGroups"] = std::move(groups);
        // Stays null when there is no package, so the key is present either way and the renderer
        // tests for null.
        report["package"] = nullptr;
        // Hex is given for each language of the package, but the digest covers just the one entry
        // that FindAsLoader returns.
        if (const ResourceData* package = FindAsLoader(tree, ResourceKey::Name(u"BIN"), ResourceKey::Id(PackageId))) {
            Json digest;
            if (!Digest(*package, digest)) return Fail("the package BIN #300 cannot be read");
            report["package"] = std::move(digest);
        }
        return true;
    }

    std::string error;

private:
    // Returns false every time, so that a caller can record the reason and leave in one statement,
    // or put it after ||.
    bool Fail(std::string reason)
    {
        error = std::move(reason);
        return false;
    }
    bool Read(const ResourceData& data, const char* what, std::vector<std::uint8_t>& bytes)
    {
        return data.Read(bytes) || Fail(std::string(what) + " cannot be read");
    }

    // A block is 16 strings in a row, each a 16-bit length in units followed by that many UTF-16
    // units, with no terminator. All 16 slots have to be there; bytes after the last are not
    // looked at.
    bool AddStrings(const ResourceKey& name, std::uint16_t language, const ResourceData& data, Json& strings)
    {
        std::vector<std::uint8_t> bytes;
        if (!Read(data, "a string block", bytes)) return false;
        ByteReader reader(bytes.data(), bytes.size());
        for (std::uint32_t entry = 0; entry < 16; ++entry) {
            std::uint16_t count = 0;
            std::u16string text;
            if (!reader.ReadU16(count) || !reader.ReadUtf16(count, text))
                return Fail("string block " + KeyText(KeyJson(name)) + " is cut short");
            // The slot has been read by now, so the reader already stands at the next one and the
            // numbering holds. A block with a name is still checked for its shape, but without a
            // number its strings have no ids to report.
            if (name.isName || count == 0) continue;
            // Blocks count from 1 and strings from 0: slot 3 of block 7 is string (7 - 1) * 16 + 3
            // = 99.
            strings.push_back({{"language", language}, {"id", (name.id - 1u) * 16u + entry}, {"text", ToUtf8(text)}});
        }
        return true;
    }

    // Descends the version tree from the root to its blocks, then to their children and to the
    // strings in those. Children of VarFileInfo yield language and code page pairs; children of
    // any other block are taken as string tables. The entry joins versions at the very end, so a
    // malformed resource adds nothing.
    bool AddVersion(const ResourceKey& name, std::uint16_t language, const ResourceData& data, Json& versions)
    {
        std::vector<std::uint8_t> bytes;
        if (!Read(data, "a version resource", bytes)) return false;
        const std::optional<VersionNode> root = ReadVersionNode(bytes, 0, bytes.size());
        if (!root || root->key != u"VS_VERSION_INFO") return Fail("a version resource has no VS_VERSION_INFO root");
        Json version = {{"name", KeyJson(name)}, {"language", language}, {"fixed", nullptr}};
        const std::span<const std::uint8_t> fixed = root->Value(bytes);
        // 52 bytes are exactly the 13 dwords read below, so those reads cannot run short. With any
        // other size "fixed" stays null, which the renderer and LoaderVersion both check for.
        if (fixed.size() == 52) {
            std::uint32_t dwords[13] = {};
            ByteReader reader(fixed);
            for (std::uint32_t& value : dwords) reader.ReadU32(value);
            const auto dword = [&](std::size_t index) { return dwords[index]; };
            const auto dotted = [](std::uint32_t ms, std::uint32_t ls) {
                return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) +
                       "." + std::to_string(ls & 0xFFFF);
            };
            version["fixed"] = {{"signature", dword(0)},
                                {"fileVersion", dotted(dword(2), dword(3))},
                                {"productVersion", dotted(dword(4), dword(5))},
                                {"fileFlags", dword(7)},
                                {"fileOs", dword(8)},
                                {"fileType", dword(9)}};
        }
        Json tables = Json::array();
        Json translations = Json::array();
        std::vector<VersionNode> blocks;
        if (!ReadVersionChildren(bytes, *root, blocks)) return Fail("a version resource has malformed lengths");
        for (const VersionNode& block : blocks) {
            std::vector<VersionNode> children;
            if (!ReadVersionChildren(bytes, block, children)) return Fail("a version resource has malformed lengths");
            for (const VersionNode& child : children) {
                if (block.key == u"VarFileInfo") {
                    const std::span<const std::uint8_t> pairs = child.Value(bytes);
                    ByteReader reader(pairs);
                    std::uint16_t translationLanguage = 0, codePage = 0;
                    // One child can hold several pairs of four bytes each: a value of 8 bytes
                    // gives two translations, and a remainder under four bytes is ignored.
                    while (reader.Remaining() >= 4 && reader.ReadU16(translationLanguage) && reader.ReadU16(codePage))
                        translations.push_back({{"language", translationLanguage}, {"codePage", codePage}});
                    // This child's value has been used up as pairs, so it must not go on to be
                    // read as a string table.
                    continue;
                }
                std::vector<VersionNode> values;
                if (!ReadVersionChildren(bytes, child, values))
                    return Fail("a version resource has malformed lengths");
                Json table = {{"key", ToUtf8(child.key)}, {"strings", Json::array()}};
                for (const VersionNode& value : values)
                    table["strings"].push_back({{"key", ToUtf8(value.key)}, {"value", ToUtf8(Units(value.Value(bytes)))}});
                tables.push_back(std::move(table));
            }
        }
        version["stringTables"] = std::move(tables);
        version["translations"] = std::move(translations);
        versions.push_back(std::move(version));
        return true;
    }

    // Lists the images a group refers to. The group holds just their descriptions and ids; the
    // pixels are icon resources of their own, looked up by id for their size and digest.
    bool AddIconGroup(const ResourceKey& name, std::uint16_t language, const ResourceData& data, Json& groups)
    {
        std::vector<std::uint8_t> bytes;
        std::vector<IconGroupEntry> entries;
        if (!Read(data, "an icon group", bytes)) return false;
        if (ParseIconGroup(bytes, entries) != DataFormatStatus::Ok) return Fail("icon group " + KeyText(KeyJson(name)) + " is cut short");
        Json group = {{"name", KeyJson(name)}, {"language", language}, {"entries", Json::array()}};
        for (const IconGroupEntry& entry : entries) {
            Json item = {{"width", entry.width},   {"height", entry.height},     {"colourCount", entry.colourCount},
                         {"planes", entry.planes}, {"bitCount", entry.bitCount}, {"bytesInResource", entry.bytesInResource},
                         {"iconId", entry.iconId}, {"image", nullptr}};
            // A missing icon is no error: "image" stays null and the listing goes on. An icon that
            // is found but cannot be read fails the whole report.
            if (const ResourceData* icon = FindAsLoader(tree, ResourceKey::Id(pe::ResourceTypeIcon), ResourceKey::Id(entry.iconId))) {
                Json digest;
                if (!Digest(*icon, digest)) return Fail("an icon image cannot be read");
                item["image"] = std::move(digest);
            }
            group["entries"].push_back(std::move(item));
        }
        groups.push_back(std::move(group));
        return true;
    }

    static bool IsPackage(const ResourceKey& type, const ResourceKey& name)
    {
        return type.isName && type.name == u"BIN" && !name.isName && name.id == PackageId;
    }

    static std::string Hex(const std::vector<std::uint8_t>& bytes)
    {
        return HexBytes(bytes);
    }

    // The version resource the loader would pick, flattened: its U.S. English strings and the
    // fixed numbers as four-number lists. Empty when there is none. The loader looks strings up
    // without regard to case and takes the first, so no two keys here differ only in case.
    Json LoaderVersion(const Json& versions) const
    {
        std::uint16_t language = 0;
        const ResourceKey type = ResourceKey::Id(pe::ResourceTypeVersion);
        // Version resources are looked up under id 1, and the tree decides which language counts;
        // the loop then finds the entry already parsed for that pair.
        if (!LoaderLanguage(tree, type, ResourceKey::Id(1), language)) return Json::object();
        for (const Json& version : versions) {
            // A resource with a name holds a string here, which does not equal the number 1, so it
            // is passed over.
            if (version["name"] != 1 || version["language"] != language) continue;
            Json flat = Json::object();
            // The two names are taken from the start so that a string in the file spelled like
            // them, in whatever case, cannot stand in for the lists added below.
            std::set<std::u16string> taken = {u"FIXEDFILEVERSION", u"FIXEDPRODUCTVERSION"};
            for (const Json& table : version["stringTables"]) {
                if (table["key"] != "040904b0") continue;
                for (const Json& text : table["strings"]) {
                    const std::string key = text["key"].get<std::string>();
                    // Keys are compared in upper case but stored as the file spells them: after
                    // "ProductName", a later "PRODUCTNAME" is dropped and the first value stays.
                    if (taken.insert(ToUpperUtf16(FromUtf8(key))).second) flat[key] = text["value"];
                }
            }
            if (!version["fixed"].is_null())
                for (const auto& [field, fixedField] : {std::pair{"fixedFileVersion", "fileVersion"},
                                                        std::pair{"fixedProductVersion", "productVersion"}}) {
                    Json numbers = Json::array();
                    std::string dotted = version["fixed"][fixedField];
                    for (std::size_t start = 0;;) {
                        const std::size_t dot = dotted.find('.', start);
                        numbers.push_back(std::stoi(dotted.substr(start, dot - start)));
                        if (dot == std::string::npos) break;
                        start = dot + 1;
                    }
                    flat[field] = std::move(numbers);
                }
            return flat;
        }
        return Json::object();
    }

    const ResourceTree& tree;
};

// JSON quoting keeps a text on one line: a line break in it prints as a backslash and an n. The
// text has to be valid UTF-8, since dump throws on anything else.
std::string Quoted(const Json& text)
{
    return Json(text).dump();
}

} // namespace

// Opens the image, reads its resource tree and lets ReportBuilder fill the report. Resources are
// read only if the open succeeded, so the status tested afterwards is that of the first step to
// fail. On failure the caller should use error alone, as the report may be untouched or partly
// filled.
bool BuildResourceReport(const std::u16string& path, nlohmann::ordered_json& report, std::string& error)
{
    PeImage image;
    ResourceTree tree;
    FormatStatus rc = image.Open(path);
    if (rc == FormatStatus::Ok) rc = image.ReadResources(tree);
    if (rc != FormatStatus::Ok) {
        error = ToUtf8(path) + " " + FormatStatusText(rc);
        return false;
    }
    // Set before Build, which adds its keys to this object, so "file" comes first in the output.
    report = Json{{"file", ToUtf8(path)}};
    ReportBuilder builder(tree);
    if (!builder.Build(report)) {
        error = ToUtf8(path) + ": " + builder.error;
        return false;
    }
    return true;
}

// Works from the report alone and does not go back to the executable. It expects a report from a
// successful BuildResourceReport, since indexing a const JSON object by a key that is absent is
// not allowed. The flattened "version" and the package's hex are not printed.
std::string RenderResourceReport(const nlohmann::ordered_json& report)
{
    std::string out = "file " + report["file"].get<std::string>() + "\n";
    out += "resources (" + std::to_string(report["resources"].size()) + "):\n";
    for (const Json& r : report["resources"])
        out += "  type " + KeyText(r["type"]) + " name " + KeyText(r["name"]) + " language " +
               std::to_string(r["language"].get<int>()) + " size " + std::to_string(r["size"].get<std::uint64_t>()) +
               "\n";
    out += "strings:\n";
    for (const Json& s : report["strings"])
        out += "  language " + std::to_string(s["language"].get<int>()) + " id " + std::to_string(s["id"].get<int>()) +
               " " + Quoted(s["text"]) + "\n";
    for (const Json& v : report["versions"]) {
        out += "version " + KeyText(v["name"]) + " language " + std::to_string(v["language"].get<int>()) + ":\n";
        // The null test has to come first, as the two version fields exist only inside a "fixed"
        // object.
        if (v["fixed"].is_null()) out += "  no fixed file information\n";
        else
            out += "  fixed file version " + v["fixed"]["fileVersion"].get<std::string>() + ", product version " +
                   v["fixed"]["productVersion"].get<std::string>() + "\n";
        for (const Json& t : v["translations"]) {
            // Both numbers as four hex digits run together, in the form of a string table's key:
            // language 1033 is 0409 and code page 1200 is 04b0.
            std::string pair;
            AppendHex(pair, t["language"].get<unsigned>(), 4);
            AppendHex(pair, t["codePage"].get<unsigned>(), 4);
            out += "  translation " + pair + "\n";
        }
        for (const Json& table : v["stringTables"]) {
            out += "  table " + table["key"].get<std::string>() + "\n";
            for (const Json& s : table["strings"])
                out += "    " + s["key"].get<std::string>() + " = " + Quoted(s["value"]) + "\n";
        }
    }
    for (const Json& g : report["iconGroups"]) {
        out += "icon group " + KeyText(g["name"]) + " language " + std::to_string(g["language"].get<int>()) + ":\n";
        for (const Json& e : g["entries"]) {
            out += "  " + std::to_string(e["width"].get<int>()) + "x" + std::to_string(e["height"].get<int>()) + " " +
                   std::to_string(e["bitCount"].get<int>()) + " bits, icon #" + std::to_string(e["iconId"].get<int>());
            if (e["image"].is_null()) out += ": no image\n";
            else
                out += ": " + std::to_string(e["image"]["size"].get<std::uint64_t>()) + " bytes sha256 " +
                       e["image"]["sha256"].get<std::string>() + "\n";
        }
    }
    // The package line is printed in either case, so its absence is stated outright.
    if (report["package"].is_null()) out += "package BIN #300: none\n";
    else
        out += "package BIN #300: " + std::to_string(report["package"]["size"].get<std::uint64_t>()) +
               " bytes sha256 " + report["package"]["sha256"].get<std::string>() + "\n";
    return out;
}
