// The layout of a new resource section: its directory bytes and where each data blob goes.
#pragma once

#include <cstdint>
#include <vector>

#include "pe/ResourceTree.h"

struct RsrcLayout {
    struct Blob {
        const ResourceData* data = nullptr;
        std::uint32_t offset = 0;   // from the start of the section, a multiple of 8
    };
    // Tables, data entries and name strings, zero-padded to 8; the blobs follow.
    std::vector<std::uint8_t> directory;
    std::vector<Blob> blobs;        // ascending offsets
    std::uint32_t size = 0;         // exact: directory, blobs and the padding between them
};

// Measures, then fills: tables breadth-first (root, then name tables, then language tables),
// data entries in tree order, name strings, then the blobs at multiples of 8. Time stamps and
// versions are 0, so equal trees give equal bytes. False when the section would reach 4 GiB or
// `sectionRva` + size would overflow.
bool BuildRsrcLayout(const ResourceTree& tree, std::uint32_t sectionRva, RsrcLayout& layout);
