// A PE32 or PE32+ image, in a file or in memory: its headers, its section table and its resource
// directory, read by offset so that a file is never loaded whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "pe/ByteSource.h"
#include "pe/FormatStatus.h"
#include "pe/PeFormat.h"
#include "pe/ResourceTree.h"

namespace pe {

struct PeSection {
    std::uint8_t rawName[8] = {};
    std::string name;                 // long names ("/4") resolved through the COFF string table
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t sizeOfRawData = 0;
    std::uint32_t pointerToRawData = 0;
    std::uint32_t pointerToRelocations = 0;
    std::uint32_t pointerToLinenumbers = 0;
    std::uint16_t numberOfRelocations = 0;
    std::uint16_t numberOfLinenumbers = 0;
    std::uint32_t characteristics = 0;

    // The loader reads nothing from the file for a section without a raw pointer.
    bool HasRawData() const { return sizeOfRawData != 0 && pointerToRawData != 0; }
    // What the loader maps: VirtualSize, or the raw size when VirtualSize is 0.
    std::uint32_t MappedSize() const { return virtualSize != 0 ? virtualSize : sizeOfRawData; }
};

struct PeDataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

class PeImage {
public:
    PeImage();
    ~PeImage();
    PeImage(const PeImage&) = delete;
    PeImage& operator=(const PeImage&) = delete;

    // Checks the headers and the section table of the image in `image`, which the image then shares.
    FormatStatus Open(std::shared_ptr<const ByteSource> image);
    // The same for a file, which stays open until Close; `cause` (when given) tells why a failed
    // open or read of the file failed.
    FormatStatus Open(const std::u16string& path, platform::MaybeCause* cause = nullptr);
    // Why the last read of the open file failed; none for an image not opened from a path.
    platform::MaybeCause FileCause() const { return file ? file->Cause() : std::nullopt; }
    void Close();

    // Reads the resource directory into `tree`; the data stay in the source (ResourceData::FromSource).
    // An image without a resource directory gives an empty tree.
    FormatStatus ReadResources(ResourceTree& tree) const;

    bool IsPe32Plus() const { return pe32Plus; }
    std::uint32_t NtHeadersOffset() const { return ntOffset; }
    std::uint32_t OptionalHeaderOffset() const { return ntOffset + pe::NtOptionalHeader; }
    std::uint32_t SectionTableOffset() const { return sectionTableOffset; }
    std::uint32_t FileAlignment() const { return fileAlignment; }
    std::uint32_t SectionAlignment() const { return sectionAlignment; }
    std::uint32_t SizeOfHeaders() const { return sizeOfHeaders; }
    std::uint32_t SizeOfImage() const { return sizeOfImage; }
    std::uint32_t CheckSum() const { return checkSum; }
    std::uint32_t PointerToSymbolTable() const { return pointerToSymbolTable; }
    std::uint32_t NumberOfSymbols() const { return numberOfSymbols; }
    const std::vector<PeSection>& Sections() const { return sections; }
    const std::vector<PeDataDirectory>& Directories() const { return directories; }
    PeDataDirectory Directory(int index) const;
    std::uint64_t FileSize() const;
    // The image's bytes, while it is open.
    const std::shared_ptr<const ByteSource>& Source() const { return source; }

    // The section holding [rva, rva + length) in its raw data; -1 when none does.
    int SectionOfRva(std::uint32_t rva, std::uint32_t length) const;
    // The file offset of [rva, rva + length), which must lie in one section's raw data.
    bool RvaToOffset(std::uint32_t rva, std::uint32_t length, std::uint64_t& offset) const;
    bool ReadRva(std::uint32_t rva, void* buffer, std::uint32_t length) const;

private:
    FormatStatus ReadHeaders(const ByteSource& image);

    std::shared_ptr<const ByteSource> source;
    std::shared_ptr<platform::InputFile> file;   // when opened from a path: closed by Close
    bool pe32Plus = false;
    std::uint32_t ntOffset = 0;
    std::uint32_t sectionTableOffset = 0;
    std::uint32_t fileAlignment = 0;
    std::uint32_t sectionAlignment = 0;
    std::uint32_t sizeOfHeaders = 0;
    std::uint32_t sizeOfImage = 0;
    std::uint32_t checkSum = 0;
    std::uint32_t pointerToSymbolTable = 0;
    std::uint32_t numberOfSymbols = 0;
    std::vector<PeSection> sections;
    std::vector<PeDataDirectory> directories;
};

} // namespace pe
