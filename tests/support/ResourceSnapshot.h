// Every resource of a file as comparable values, for tests that check what a rewrite kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pe/FormatStatus.h"

namespace testpe {

struct SnapshotEntry {
    std::uint32_t codePage = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SnapshotEntry&) const = default;
};

// "type/name/language" -> code page and bytes; `rc` gets ResourceImage::Load's result.
using Snapshot = std::map<std::string, SnapshotEntry>;
Snapshot SnapshotResources(const std::u16string& path, pe::FormatStatus* rc = nullptr);
std::string SnapshotKey(const std::u16string& type, const std::u16string& name, std::uint16_t language);
// Keys that differ between two snapshots, one per line.
std::string SnapshotDifferences(const Snapshot& a, const Snapshot& b);

} // namespace testpe
