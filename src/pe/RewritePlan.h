// The rewrite of a PE image with a new resource tree, worked out before a byte is written: where the
// new resource section goes, what moves, the new section table, and every field to patch.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pe/PeImage.h"
#include "pe/RsrcLayout.h"

struct RewritePlan {
    // The input's [start, end) is replaced by newLength bytes: the new resource section (with any
    // padding that aligns it), or nothing when a range is dropped.
    struct Edit {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t newLength = 0;
        bool resources = false;
    };

    RsrcLayout layout;                   // refers to the tree's data: valid while the tree is
    std::vector<Edit> edits;             // ascending, not overlapping
    std::map<std::uint64_t, std::vector<std::uint8_t>> patches;   // bytes to write at input offsets
    std::vector<PeSection> sections;     // the new section table
    std::uint64_t resourcePadding = 0;   // zeros before an appended section's data
    bool appended = false;               // the resources go to a new last section
    bool checksum = false;               // the input had a CheckSum, so the output gets a valid one
    std::uint32_t checkSumOffset = 0;
};

// Plans the rewrite of `image` so that its resources are exactly `tree`. Reads only the headers and
// the tables the image points at (base relocations, debug entries), never the data. LayoutRefused
// when something that must not move would have to, TooLarge when a size would not fit.
FormatStatus PlanRewrite(const PeImage& image, const ResourceTree& tree, RewritePlan& plan);
