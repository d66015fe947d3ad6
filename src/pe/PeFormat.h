// The numbers of the PE/COFF format, named once: header field offsets and sizes, data directory slots,
// section flags, the resource directory's records, the predefined resource types, the default language
// and the rounding to the units the formats align to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pe {

// DOS header.
inline constexpr std::uint32_t DosHeaderSize = 64;
inline constexpr std::uint32_t DosNtHeadersOffset = 0x3c;   // e_lfanew: where the "PE\0\0" signature lies

// NT headers: the signature and the COFF file header, then the optional header. Offsets from the signature.
inline constexpr std::uint32_t NtFixedSize = 24;            // signature (4) + file header (20)
inline constexpr std::uint32_t NtNumberOfSections = 6;
inline constexpr std::size_t MaxSectionCount = 0xFFFF;   // NumberOfSections is 16 bits
inline constexpr std::uint32_t NtPointerToSymbolTable = 12;
inline constexpr std::uint32_t NtNumberOfSymbols = 16;
inline constexpr std::uint32_t NtSizeOfOptionalHeader = 20;
inline constexpr std::uint32_t NtOptionalHeader = NtFixedSize;

// Optional header fields, from its start; the same in PE32 and PE32+ up to CheckSum.
inline constexpr std::uint16_t MagicPe32 = 0x10b;
inline constexpr std::uint16_t MagicPe32Plus = 0x20b;
inline constexpr std::uint32_t OptMagic = 0;
inline constexpr std::uint32_t OptSizeOfInitializedData = 8;
inline constexpr std::uint32_t OptSectionAlignment = 32;
inline constexpr std::uint32_t OptFileAlignment = 36;
inline constexpr std::uint32_t OptSizeOfImage = 56;
inline constexpr std::uint32_t OptSizeOfHeaders = 60;
inline constexpr std::uint32_t OptCheckSum = 64;
// The data directories follow the fixed fields, which are longer in PE32+ (64-bit stack and heap sizes),
// and NumberOfRvaAndSizes is the field just before them.
constexpr std::uint32_t OptDataDirectories(bool pe32Plus) { return pe32Plus ? 112 : 96; }
constexpr std::uint32_t OptNumberOfRvaAndSizes(bool pe32Plus) { return OptDataDirectories(pe32Plus) - 4; }
inline constexpr std::uint32_t DataDirectorySize = 8;   // RVA, size
inline constexpr std::uint32_t MaxDataDirectories = 16;

// Data directory slots.
inline constexpr int DirectoryResource = 2;
inline constexpr int DirectoryCertificate = 4;
inline constexpr int DirectoryBaseReloc = 5;
inline constexpr int DirectoryDebug = 6;

// Section header: 40 bytes, offsets from its start.
inline constexpr std::uint32_t SectionHeaderSize = 40;
inline constexpr std::uint32_t SectionNameSize = 8;
inline constexpr std::uint32_t SectionVirtualSize = 8;
inline constexpr std::uint32_t SectionVirtualAddress = 12;
inline constexpr std::uint32_t SectionSizeOfRawData = 16;
inline constexpr std::uint32_t SectionPointerToRawData = 20;
inline constexpr std::uint32_t SectionPointerToRelocations = 24;
inline constexpr std::uint32_t SectionPointerToLinenumbers = 28;
inline constexpr std::uint32_t SectionNumberOfRelocations = 32;
inline constexpr std::uint32_t SectionNumberOfLinenumbers = 34;
inline constexpr std::uint32_t SectionCharacteristics = 36;
inline constexpr std::uint32_t ScnInitializedData = 0x00000040;
inline constexpr std::uint32_t ScnMemRead = 0x40000000;

// COFF symbol table records; the string table of long section names follows the last one.
inline constexpr std::uint32_t CoffSymbolSize = 18;

// Debug directory entries (IMAGE_DEBUG_DIRECTORY): where each one's data lies, as RVA and as file offset.
inline constexpr std::uint32_t DebugEntrySize = 28;
inline constexpr std::uint32_t DebugAddressOfRawData = 20;
inline constexpr std::uint32_t DebugPointerToRawData = 24;

// Base relocation blocks: page RVA and block size, then 16-bit entries of type (high 4 bits) and offset.
inline constexpr std::uint32_t RelocBlockHeaderSize = 8;
inline constexpr unsigned RelocTypeShift = 12;            // type 0 only pads a block
inline constexpr std::uint16_t RelocOffsetMask = 0x0FFF;

// The resource directory: tables of 16 bytes whose last two words count the named and the id entries,
// each table followed by its 8-byte entries; leaves are 16-byte data entries (RVA, size, code page).
inline constexpr std::uint32_t ResourceTableSize = 16;
inline constexpr std::uint32_t ResourceTableNamedCount = 12;
inline constexpr std::uint32_t ResourceTableIdCount = 14;
inline constexpr std::uint32_t ResourceEntrySize = 8;
inline constexpr std::uint32_t ResourceDataEntrySize = 16;
// In an entry's name field: the rest is the offset of a counted UTF-16 name. In its target field: the rest
// is the offset of a subtable, not of a data entry.
inline constexpr std::uint32_t ResourceHighBit = 0x80000000u;
inline constexpr std::uint32_t ResourceOffsetMask = 0x7FFFFFFFu;

// Predefined resource types used here.
inline constexpr std::uint16_t ResourceTypeIcon = 3;
inline constexpr std::uint16_t ResourceTypeString = 6;
inline constexpr std::uint16_t ResourceTypeGroupIcon = 14;
inline constexpr std::uint16_t ResourceTypeVersion = 16;
// A file's version information is the version resource with this id.
inline constexpr std::uint16_t VersionResourceId = 1;

// The language the stamper writes in and the loader prefers after the neutral one: English (United States).
inline constexpr std::uint16_t LanguageNeutral = 0;
inline constexpr std::uint16_t LanguageEnglishUs = 1033;

// `value` rounded up to a multiple of `unit`, which must not be 0.
constexpr std::uint64_t AlignUp(std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit * unit; }
// The DWORD alignment of version nodes.
constexpr std::size_t Align4(std::size_t value) { return (value + 3) & ~std::size_t{3}; }

} // namespace pe
