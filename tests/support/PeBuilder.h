// Builds small PE32 / PE32+ images for tests, from a table of sections.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pe/ResourceTree.h"
#include "support/ByteFields.h"

namespace testpe {

using bytefields::U16At;
using bytefields::U32At;

using Bytes = std::vector<std::uint8_t>;

struct Section {
    std::string name;                          // longer than 8 characters: stored as "/N" in the string table
    Bytes data;
    std::uint32_t characteristics = 0x40000040;   // initialized data, readable
    std::uint32_t virtualSize = 0;             // 0: the data's size
    bool rawData = true;                       // false: uninitialized, no bytes in the file
};

struct DirectoryRef {
    int section = 0;
    std::uint32_t offset = 0;   // into the section
    std::uint32_t size = 0;
};

struct Image {
    bool pe32Plus = true;
    std::uint32_t fileAlignment = 0x200;
    std::uint32_t sectionAlignment = 0x1000;
    std::uint32_t sizeOfHeaders = 0x400;
    std::vector<Section> sections;
    std::map<int, DirectoryRef> directories;   // data directory index -> place
    std::uint32_t symbolCount = 0;             // dummy symbols; a symbol table is written when > 0 or long names exist
    Bytes overlay;                             // after the sections (and the symbol table)
    Bytes certificate;                         // after the overlay, 8-aligned, in directory 4
    bool checksum = false;                     // store a valid CheckSum
    bool padLastSection = true;                // false: the file ends right after the last section's data
};

// RVA the builder gives section `index`.
std::uint32_t SectionRva(const Image& image, int index);
// File offset the builder gives section `index`'s raw data.
std::uint32_t SectionPointer(const Image& image, int index);
Bytes Build(const Image& image);

// A resource section for `tree` at `rva`, as our writer lays it out (data held in memory).
Bytes ResourceSection(const ResourceTree& tree, std::uint32_t rva);

// An image with .text, .rsrc holding `tree`, and optional sections after it.
Image WithResources(const ResourceTree& tree, bool pe32Plus = true);

// CheckSum as ImageHlp computes it, summed with a carry fold at every step and the stored field
// subtracted, an algorithm independent of the program's.
std::uint32_t ReferenceChecksum(const Bytes& file);

// Little helpers over a file's bytes (fields: support/ByteFields.h).
Bytes ToBytes(const std::string& text);
std::string ToString(const Bytes& bytes);
Bytes Text(const std::string& text);   // ASCII bytes, no terminator

// Problems found by an independent walk over a PE file's headers and resource directory:
// section layout and alignment, SizeOfImage, SizeOfInitializedData, directory 2, CheckSum, table order, offsets, 8-aligned data.
std::vector<std::string> CheckImage(const Bytes& file);

// "offset 0x1234: 12 != 34" for the first `limit` differing bytes, or "" when equal.
std::string FirstDifferences(const Bytes& a, const Bytes& b, int limit = 4);

} // namespace testpe
