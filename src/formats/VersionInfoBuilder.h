// Building VS_VERSIONINFO blobs: the program's own version record on hosts without version
// resources, and version resources of any shape for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A node to be written, with its value and children; the walk reads nodes back as VersionNode.
struct VersionItem {
    std::u16string key;
    std::uint16_t type = 1;              // 1 text value, 0 binary value
    std::uint16_t valueLength = 0;       // as stored: UTF-16 units with terminator, or bytes
    std::vector<std::uint8_t> value;
    std::vector<VersionItem> children;

    static VersionItem Text(std::u16string key, const std::u16string& text);
    static VersionItem Binary(std::u16string key, std::vector<std::uint8_t> bytes);
    static VersionItem Block(std::u16string key, std::vector<VersionItem> children);
};

// The node with its children: each wLength counts up to the end of the node's last byte, without
// the padding that follows; keys, values and children start at multiples of 4.
std::vector<std::uint8_t> SerializeVersionItem(const VersionItem& node);

// VS_FIXEDFILEINFO with the signature, structure version 1.0, the two versions and an application's
// type fields.
std::vector<std::uint8_t> FixedFileInfo(std::uint32_t fileMs, std::uint32_t fileLs, std::uint32_t productMs,
                                        std::uint32_t productLs);

struct VersionRecord {
    std::array<std::uint16_t, 4> fileVersion{};
    std::array<std::uint16_t, 4> productVersion{};
    std::u16string tableKey = u"040904b0";
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    std::vector<std::uint32_t> translations = {0x04B00409};   // language in the low 16 bits
};

// VS_VERSION_INFO with the fixed block, a StringFileInfo with one table and VarFileInfo\Translation.
VersionItem VersionInfoTree(const VersionRecord& record);

// The running program's own version record: its version numbers and the product version text.
const std::vector<std::uint8_t>& BuiltInVersionInfo();
