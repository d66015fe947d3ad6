// The rewrite of a PE image with a new resource tree, streamed from the source file.
//
// The output is the input with a few byte ranges replaced (the old resource section, or an insertion
// for an appended one; the certificate table removed) and a few fields patched (headers, debug
// directory entries). Everything else is copied in chunks, in order, so untouched resource data and
// sections never sit in memory whole.
#include "pe/PeImage.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/FileIo.h"
#include "pe/ByteReader.h"
#include "pe/PeChecksum.h"
#include "pe/ProgressSink.h"
#include "pe/RsrcWriter.h"

namespace {

constexpr std::uint32_t SectionHeaderSize = 40;
constexpr std::uint32_t DebugEntrySize = 28;
constexpr std::uint32_t ScnInitializedData = 0x00000040;
constexpr std::uint32_t ScnMemRead = 0x40000000;
constexpr std::size_t ChunkSize = 1u << 20;
// Patches closer than this are copied through memory together rather than split into many small copies.
constexpr std::uint64_t PatchGap = 64u << 10;
constexpr std::uint32_t MaxRelocationBytes = 64u << 20;
// Loaded images do not read back what lies past 2 GiB, so none is grown beyond it.
constexpr std::uint64_t MaxLoadableImage = 1ull << 31;

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit * unit; }

bool IsMovableSection(const PeSection& section)
{
    // .reloc is found only through its data directory; debug sections only through the symbol table
    // and debug entries, which are fixed. Anything else may be reached by code through RVAs.
    return section.name == ".reloc" || section.name.rfind(".debug", 0) == 0;
}

struct Edit {
    std::uint64_t start = 0;   // input range [start, end) is replaced by newLength bytes
    std::uint64_t end = 0;
    std::uint64_t newLength = 0;
    bool resources = false;    // the new resource section goes here, else the range is dropped
};

class Rewrite {
public:
    Rewrite(const PeImage& image, const ResourceTree& tree) : image(image), tree(tree), file(*image.File()) {}

    FormatStatus Run(const std::u16string& outPath, platform::Durability durability)
    {
        FormatStatus rc = ReadHeaders();
        if (rc != FormatStatus::Ok) return rc;
        if (directories.size() <= pe::DirectoryResource) return FormatStatus::LayoutRefused;   // no slot for the directory
        rc = PlanInPlace();
        if (rc == FormatStatus::LayoutRefused) rc = PlanAppend();
        if (rc != FormatStatus::Ok) return rc;
        return Stream(outPath, durability);
    }

private:
    FormatStatus ReadHeaders()
    {
        const std::uint64_t tableEnd =
            std::uint64_t(image.SectionTableOffset()) + std::uint64_t(image.Sections().size()) * SectionHeaderSize;
        headers.resize(static_cast<std::size_t>(tableEnd));
        if (!file.ReadAt(0, headers.data(), headers.size())) return FormatStatus::BadHeaders;
        sections = image.Sections();
        directories = image.Directories();
        return FormatStatus::Ok;
    }

    void ResetPlan()
    {
        edits.clear();
        patches.clear();
        sections = image.Sections();
        directories = image.Directories();
        rvaDelta = 0;
        movedFromRva = 0xFFFFFFFFu;
        appended = false;
    }

    std::uint64_t RawEnd() const
    {
        std::uint64_t end = image.SizeOfHeaders();
        for (const PeSection& s : image.Sections())
            if (s.HasRawData()) end = std::max(end, std::uint64_t(s.pointerToRawData) + s.sizeOfRawData);
        return end;
    }

    // The new offset of an input offset that lies outside every replaced range.
    bool Map(std::uint64_t in, std::uint64_t& out) const
    {
        std::int64_t delta = 0;
        for (const Edit& e : edits) {
            if (in >= e.start && in < e.end) return false;
            const bool after = e.start == e.end ? in >= e.start : in >= e.end;
            if (after) delta += std::int64_t(e.newLength) - std::int64_t(e.end - e.start);
        }
        const std::int64_t mapped = std::int64_t(in) + delta;
        if (mapped < 0 || mapped > 0xFFFFFFFFll) return false;
        out = static_cast<std::uint64_t>(mapped);
        return true;
    }

    bool Map32(std::uint32_t in, std::uint32_t& out) const
    {
        std::uint64_t mapped = 0;
        if (!Map(in, mapped)) return false;
        out = static_cast<std::uint32_t>(mapped);
        return true;
    }

    // Every relocation fixes a place below `rva`, so moving what lies above it needs no fix-up.
    bool RelocationsBelow(std::uint32_t rva) const
    {
        const PeDataDirectory relocations = image.Directory(pe::DirectoryBaseReloc);
        if (relocations.rva == 0 || relocations.size == 0) return true;
        if (relocations.size > MaxRelocationBytes) return false;
        std::vector<std::uint8_t> bytes(relocations.size);
        if (!image.ReadRva(relocations.rva, bytes.data(), relocations.size)) return false;
        ByteReader reader(bytes.data(), bytes.size());
        while (reader.Remaining() >= 8) {
            std::uint32_t page = 0, blockSize = 0;
            reader.ReadU32(page);
            reader.ReadU32(blockSize);
            if (blockSize < 8 || blockSize - 8 > reader.Remaining()) return false;
            for (std::uint32_t i = 0; i < (blockSize - 8) / 2; ++i) {
                std::uint16_t entry = 0;
                reader.ReadU16(entry);
                if ((entry >> 12) != 0 && std::uint64_t(page) + (entry & 0xFFF) >= rva) return false;
            }
            reader.Skip((blockSize - 8) % 2);
        }
        return reader.Ok();
    }

    bool InMovedRange(std::uint32_t rva) const { return rvaDelta != 0 && rva >= movedFromRva; }

    FormatStatus PlanCertificate()
    {
        const PeDataDirectory certificate = image.Directory(pe::DirectoryCertificate);
        if (certificate.rva == 0 && certificate.size == 0) return FormatStatus::Ok;
        // Any change invalidates the signature; its bytes go and the entry is cleared.
        directories[pe::DirectoryCertificate] = {};
        const std::uint64_t start = certificate.rva;
        const std::uint64_t end = start + certificate.size;
        if (end > file.Size() || certificate.size == 0) return FormatStatus::Ok;   // nothing in the file to drop
        if (start < RawEnd()) return FormatStatus::LayoutRefused;                   // inside the image: not ours to cut
        edits.push_back({start, end, 0, false});
        return FormatStatus::Ok;
    }

    FormatStatus PlanInPlace()
    {
        ResetPlan();
        const PeDataDirectory resources = image.Directory(pe::DirectoryResource);
        if (resources.rva == 0) return FormatStatus::LayoutRefused;
        int index = -1;
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].virtualAddress == resources.rva && sections[i].HasRawData()) index = int(i);
        if (index < 0) return FormatStatus::LayoutRefused;
        const PeSection old = sections[std::size_t(index)];
        const std::uint64_t spanEnd = std::uint64_t(old.virtualAddress) + std::max(old.MappedSize(), old.sizeOfRawData);
        const std::uint64_t rawStart = old.pointerToRawData, rawEnd = rawStart + old.sizeOfRawData;
        if (rawStart < std::max<std::uint64_t>(headers.size(), image.SizeOfHeaders())) return FormatStatus::LayoutRefused;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const PeSection& s = sections[i];
            if (int(i) == index || !s.HasRawData()) continue;
            if (s.pointerToRawData < rawEnd && std::uint64_t(s.pointerToRawData) + s.sizeOfRawData > rawStart)
                return FormatStatus::LayoutRefused;   // raw data shared with another section
        }

        // Nothing else may live in the section we are about to replace.
        for (std::size_t i = 0; i < directories.size(); ++i) {
            if (i == pe::DirectoryResource || i == pe::DirectoryCertificate) continue;
            if (directories[i].rva >= old.virtualAddress && directories[i].rva < spanEnd) return FormatStatus::LayoutRefused;
        }
        if (!BuildRsrcLayout(tree, old.virtualAddress, layout)) return FormatStatus::TooLarge;

        std::uint32_t nextRva = 0xFFFFFFFFu;
        for (const PeSection& s : sections)
            if (s.virtualAddress > old.virtualAddress) nextRva = std::min(nextRva, s.virtualAddress);
        const std::uint64_t newEnd = std::uint64_t(old.virtualAddress) + layout.size;
        if (nextRva != 0xFFFFFFFFu && newEnd > nextRva) {
            for (const PeSection& s : sections)
                if (s.virtualAddress > old.virtualAddress && !IsMovableSection(s)) return FormatStatus::LayoutRefused;
            if (!RelocationsBelow(old.virtualAddress)) return FormatStatus::LayoutRefused;
            const std::uint64_t delta = AlignUp(newEnd - nextRva, image.SectionAlignment());
            if (delta > 0x7FFFFFFFu) return FormatStatus::TooLarge;
            rvaDelta = static_cast<std::uint32_t>(delta);
            movedFromRva = nextRva;
        }

        const std::uint64_t newRaw = AlignUp(layout.size, image.FileAlignment());
        if (newRaw > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        edits.push_back({old.pointerToRawData, std::uint64_t(old.pointerToRawData) + old.sizeOfRawData, newRaw, true});
        FormatStatus rc = PlanCertificate();
        if (rc != FormatStatus::Ok) return rc;
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
            return a.start != b.start ? a.start < b.start : a.end < b.end;
        });

        rc = RelocateSections(index);
        if (rc != FormatStatus::Ok) return rc;
        PeSection& rsrc = sections[std::size_t(index)];
        rsrc.virtualSize = layout.size;
        rsrc.sizeOfRawData = static_cast<std::uint32_t>(newRaw);
        newRsrcRva = rsrc.virtualAddress;
        newRsrcPointer = rsrc.pointerToRawData;
        initializedDelta = (old.characteristics & ScnInitializedData) ? std::int64_t(newRaw) - old.sizeOfRawData : 0;
        return PatchHeaders();
    }

    FormatStatus PlanAppend()
    {
        ResetPlan();
        appended = true;
        const std::uint64_t tableEnd = headers.size();
        if (tableEnd + SectionHeaderSize > image.SizeOfHeaders()) return FormatStatus::LayoutRefused;
        for (const PeSection& s : image.Sections())
            if (s.HasRawData() && tableEnd + SectionHeaderSize > s.pointerToRawData) return FormatStatus::LayoutRefused;
        std::uint8_t room[SectionHeaderSize];
        if (!file.ReadAt(tableEnd, room, sizeof room)) return FormatStatus::LayoutRefused;
        if (std::any_of(room, room + sizeof room, [](std::uint8_t b) { return b != 0; })) return FormatStatus::LayoutRefused;
        if (sections.size() >= 0xFFFF) return FormatStatus::LayoutRefused;

        std::uint64_t virtualEnd = AlignUp(image.SizeOfHeaders(), image.SectionAlignment());
        for (const PeSection& s : sections)
            virtualEnd = std::max(virtualEnd, std::uint64_t(s.virtualAddress) + s.MappedSize());
        const std::uint64_t rva = AlignUp(virtualEnd, image.SectionAlignment());
        if (rva > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        if (!BuildRsrcLayout(tree, static_cast<std::uint32_t>(rva), layout)) return FormatStatus::TooLarge;

        const std::uint64_t insertAt = RawEnd();
        const std::uint64_t pointer = AlignUp(insertAt, image.FileAlignment());
        const std::uint64_t newRaw = AlignUp(layout.size, image.FileAlignment());
        if (pointer + newRaw > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        edits.push_back({insertAt, insertAt, (pointer - insertAt) + newRaw, true});
        insertPadding = pointer - insertAt;
        FormatStatus rc = PlanCertificate();
        if (rc != FormatStatus::Ok) return rc;
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
            return a.start != b.start ? a.start < b.start : a.end < b.end;
        });
        rc = RelocateSections(-1);
        if (rc != FormatStatus::Ok) return rc;

        // The old section stays as dead bytes under a name no resource reader looks for.
        const PeDataDirectory resources = image.Directory(pe::DirectoryResource);
        for (PeSection& s : sections)
            if (resources.rva != 0 && s.virtualAddress == resources.rva && s.name == ".rsrc") {
                static const char dead[8] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};
                std::copy(dead, dead + 8, s.rawName);
            }
        PeSection added;
        static const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
        std::copy(name, name + 8, added.rawName);
        added.name = ".rsrc";
        added.virtualAddress = static_cast<std::uint32_t>(rva);
        added.virtualSize = layout.size;
        added.pointerToRawData = static_cast<std::uint32_t>(pointer);
        added.sizeOfRawData = static_cast<std::uint32_t>(newRaw);
        added.characteristics = ScnInitializedData | ScnMemRead;
        sections.push_back(added);
        newRsrcRva = added.virtualAddress;
        newRsrcPointer = added.pointerToRawData;
        initializedDelta = std::int64_t(newRaw);
        return PatchHeaders();
    }

    // New file offsets (and, past a moved point, RVAs) of the existing sections.
    // `replaced` is the section whose raw data the new resources take over (-1 for none).
    FormatStatus RelocateSections(int replaced)
    {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            PeSection& s = sections[i];
            // Nothing is ever cut before the sections' raw data, so the replaced one keeps its start.
            if (int(i) != replaced && s.HasRawData() && !Map32(s.pointerToRawData, s.pointerToRawData))
                return FormatStatus::LayoutRefused;
            if (s.pointerToRelocations != 0 && !Map32(s.pointerToRelocations, s.pointerToRelocations))
                return FormatStatus::LayoutRefused;
            if (s.pointerToLinenumbers != 0 && !Map32(s.pointerToLinenumbers, s.pointerToLinenumbers))
                return FormatStatus::LayoutRefused;
            if (InMovedRange(s.virtualAddress)) s.virtualAddress += rvaDelta;
        }
        return FormatStatus::Ok;
    }

    void Patch(std::uint64_t inputOffset, const std::uint8_t* bytes, std::size_t length)
    {
        patches[inputOffset].assign(bytes, bytes + length);
    }

    void Patch32(std::uint64_t inputOffset, std::uint32_t value)
    {
        std::uint8_t bytes[4];
        StoreU32(bytes, value);
        Patch(inputOffset, bytes, 4);
    }

    FormatStatus PatchDebugEntries()
    {
        const PeDataDirectory debug = image.Directory(pe::DirectoryDebug);
        if (debug.rva == 0 || debug.size < DebugEntrySize) return FormatStatus::Ok;
        const std::uint32_t count = std::min<std::uint32_t>(debug.size / DebugEntrySize, 4096);
        std::uint64_t at = 0;
        if (!image.RvaToOffset(debug.rva, count * DebugEntrySize, at)) return FormatStatus::Ok;   // not in the file: left alone
        std::vector<std::uint8_t> entries(std::size_t(count) * DebugEntrySize);
        if (!file.ReadAt(at, entries.data(), entries.size())) return FormatStatus::BadHeaders;
        std::uint64_t mappedAt = 0;
        if (!Map(at, mappedAt)) return FormatStatus::LayoutRefused;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = entries.data() + std::size_t(i) * DebugEntrySize;
            std::uint32_t address = LoadU32(entry + 20);
            std::uint32_t pointer = LoadU32(entry + 24);
            if (address != 0 && InMovedRange(address)) address += rvaDelta;
            if (pointer != 0 && pointer < file.Size() && !Map32(pointer, pointer)) return FormatStatus::LayoutRefused;
            Patch32(at + std::uint64_t(i) * DebugEntrySize + 20, address);
            Patch32(at + std::uint64_t(i) * DebugEntrySize + 24, pointer);
        }
        return FormatStatus::Ok;
    }

    FormatStatus PatchHeaders()
    {
        const std::uint32_t nt = image.NtHeadersOffset();
        const std::uint32_t optional = image.OptionalHeaderOffset();
        const std::uint32_t directoryBase = optional + (image.IsPe32Plus() ? 112 : 96);

        if (appended) {
            std::uint8_t count[2];
            StoreU16(count, static_cast<std::uint16_t>(sections.size()));
            Patch(nt + 6, count, 2);
        }
        std::uint32_t symbols = image.PointerToSymbolTable();
        if (symbols != 0 && symbols < file.Size()) {
            if (!Map32(symbols, symbols)) return FormatStatus::LayoutRefused;
            Patch32(nt + 12, symbols);
        }

        std::uint64_t imageEnd = 0;
        for (const PeSection& s : sections)
            imageEnd = std::max(imageEnd, std::uint64_t(s.virtualAddress) + s.MappedSize());
        imageEnd = AlignUp(imageEnd, image.SectionAlignment());
        if (imageEnd > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        if (imageEnd > MaxLoadableImage && imageEnd > image.SizeOfImage()) return FormatStatus::TooLarge;
        Patch32(optional + 56, static_cast<std::uint32_t>(imageEnd));
        const std::int64_t initialized = std::int64_t(LoadU32(headers.data() + optional + 8)) + initializedDelta;
        Patch32(optional + 8, static_cast<std::uint32_t>(std::clamp<std::int64_t>(initialized, 0, 0xFFFFFFFFll)));
        Patch32(optional + 64, 0);   // summed as zero, written at the end

        for (std::size_t i = 0; i < directories.size(); ++i) {
            PeDataDirectory d = directories[i];
            if (i == pe::DirectoryResource) d = {newRsrcRva, layout.size};
            else if (i != pe::DirectoryCertificate && InMovedRange(d.rva)) d.rva += rvaDelta;
            Patch32(directoryBase + 8 * i, d.rva);
            Patch32(directoryBase + 8 * i + 4, d.size);
        }

        for (std::size_t i = 0; i < sections.size(); ++i) {
            const PeSection& s = sections[i];
            std::uint8_t h[SectionHeaderSize] = {};
            std::copy(s.rawName, s.rawName + 8, h);
            StoreU32(h + 8, s.virtualSize);
            StoreU32(h + 12, s.virtualAddress);
            StoreU32(h + 16, s.sizeOfRawData);
            StoreU32(h + 20, s.pointerToRawData);
            StoreU32(h + 24, s.pointerToRelocations);
            StoreU32(h + 28, s.pointerToLinenumbers);
            StoreU16(h + 32, s.numberOfRelocations);
            StoreU16(h + 34, s.numberOfLinenumbers);
            StoreU32(h + 36, s.characteristics);
            Patch(image.SectionTableOffset() + i * SectionHeaderSize, h, sizeof h);
        }
        return PatchDebugEntries();
    }

    // Output side. Small pieces (headers, patches, directory, padding) gather in a buffer so they
    // reach the file in a few large writes.
    bool Put(const std::uint8_t* bytes, std::size_t length)
    {
        if (summing) checksum.Add(bytes, length);
        if (used + length > pendingSize && !Flush()) return false;
        if (length >= pendingSize) return out.Write(bytes, length);
        std::copy_n(bytes, length, pending.get() + used);
        used += length;
        return true;
    }

    bool Flush()
    {
        if (used == 0) return true;
        const bool ok = out.Write(pending.get(), used);
        used = 0;
        return ok;
    }

    bool PutZeros(std::uint64_t count)
    {
        static const std::uint8_t zeros[4096] = {};
        while (count > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
            if (!Put(zeros, n)) return false;
            count -= n;
        }
        return true;
    }

    // File to file, unless the checksum must see the bytes; then read straight into the buffer.
    bool PutFileRange(const platform::InputFile& source, std::uint64_t offset, std::uint64_t length)
    {
        if (!summing) return Flush() && out.CopyFrom(source, offset, length);
        for (std::uint64_t done = 0; done < length;) {
            if (used == pendingSize && !Flush()) return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pendingSize - used, length - done));
            if (!ReadNear(source, offset + done, pending.get() + used, n)) return false;
            checksum.Add(pending.get() + used, n);
            used += n;
            done += n;
        }
        return true;
    }

    // Short ranges of one source are mostly neighbours (the old resources, one after another), so
    // they are served from a window read once.
    bool ReadNear(const platform::InputFile& source, std::uint64_t offset, std::uint8_t* bytes, std::size_t length)
    {
        if (length > WindowSize) return source.ReadAt(offset, bytes, length);
        if (&source != windowSource || offset < windowAt || offset - windowAt > window.size() ||
            length > window.size() - (offset - windowAt)) {
            windowSource = nullptr;
            if (offset > source.Size() || length > source.Size() - offset) return false;
            window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(WindowSize, source.Size() - offset)));
            if (!source.ReadAt(offset, window.data(), window.size())) return source.ReadAt(offset, bytes, length);
            windowSource = &source;
            windowAt = offset;
        }
        std::copy_n(window.data() + (offset - windowAt), length, bytes);
        return true;
    }

    bool CopyPatched(std::uint64_t start, std::uint64_t end)
    {
        std::vector<std::uint8_t> chunk;
        for (std::uint64_t at = start; at < end;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, end - at));
            chunk.resize(n);
            if (!file.ReadAt(at, chunk.data(), n)) return false;
            for (const auto& [offset, bytes] : patches) {
                const std::uint64_t patchEnd = offset + bytes.size();
                if (patchEnd <= at || offset >= at + n) continue;
                for (std::uint64_t p = std::max(offset, at); p < std::min(patchEnd, at + n); ++p)
                    chunk[static_cast<std::size_t>(p - at)] = bytes[static_cast<std::size_t>(p - offset)];
            }
            if (!Put(chunk.data(), n)) return false;
            at += n;
        }
        return true;
    }

    // The input's [start, end) with the patches applied. Patches close together are copied as one
    // patched stretch; only the long stretches between them go file to file.
    bool CopyInput(std::uint64_t start, std::uint64_t end)
    {
        std::uint64_t at = start;   // the input before this is written
        std::uint64_t runStart = 0, runEnd = 0;
        bool inRun = false;
        for (const auto& [offset, bytes] : patches) {
            const std::uint64_t patchEnd = std::min(offset + bytes.size(), end);
            if (patchEnd <= at || (inRun && patchEnd <= runEnd)) continue;
            if (offset >= end) break;
            if (inRun && std::max(offset, at) < runEnd + PatchGap) {
                runEnd = patchEnd;
                continue;
            }
            if (inRun) {
                if (!CopyPatched(runStart, runEnd)) return false;
                at = runEnd;
            }
            const std::uint64_t from = std::max(offset, at);
            if (from - at >= PatchGap) {
                if (!PutFileRange(file, at, from - at)) return false;
                at = from;
            }
            runStart = at;
            runEnd = patchEnd;
            inRun = true;
        }
        if (inRun) {
            if (!CopyPatched(runStart, runEnd)) return false;
            at = runEnd;
        }
        return at >= end || PutFileRange(file, at, end - at);
    }

    bool CopyData(const ResourceData& data)
    {
        if (!data.file) return Put(data.bytes.data(), data.bytes.size());
        if (!data.progress) return PutFileRange(*data.file, data.offset, data.size);
        // In steps, so that a watcher sees a big file go out rather than one long silence.
        data.progress->Advance(0, data.size);
        for (std::uint64_t done = 0; done < data.size;) {
            const std::uint64_t n = std::min<std::uint64_t>(ChunkSize, data.size - done);
            if (!PutFileRange(*data.file, data.offset + done, n)) return false;
            done += n;
            data.progress->Advance(done, data.size);
        }
        return true;
    }

    bool PutResources(std::uint64_t rawLength)
    {
        if (!Put(layout.directory.data(), layout.directory.size())) return false;
        std::uint64_t at = layout.directory.size();
        for (const RsrcLayout::Blob& blob : layout.blobs) {
            if (!PutZeros(blob.offset - at) || !CopyData(*blob.data)) return false;
            at = std::uint64_t(blob.offset) + blob.data->Size();
        }
        return PutZeros(rawLength - at);
    }

    FormatStatus Stream(const std::u16string& outPath, platform::Durability durability)
    {
        summing = image.CheckSum() != 0;
        if (!out.Create(outPath, durability)) return FormatStatus::WriteFailed;
        // Sized for the whole output of a small image; not cleared, as every byte is written before it is read.
        pendingSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(file.Size() + layout.size, 4096, ChunkSize));
        pending.reset(new std::uint8_t[pendingSize]);
        std::uint64_t at = 0;
        bool ok = true;
        for (const Edit& e : edits) {
            ok = ok && CopyInput(at, e.start);
            if (e.resources) {
                const std::uint64_t padding = appended ? insertPadding : 0;
                ok = ok && PutZeros(padding) && PutResources(e.newLength - padding);
            }
            at = e.end;
        }
        ok = ok && CopyInput(at, file.Size()) && Flush();
        if (ok && summing) {
            std::uint8_t sum[4];
            StoreU32(sum, checksum.Finish());
            ok = out.WriteAt(image.OptionalHeaderOffset() + 64, sum, 4);
        }
        ok = out.Close() && ok;
        return ok ? FormatStatus::Ok : FormatStatus::WriteFailed;
    }

    const PeImage& image;
    const ResourceTree& tree;
    const platform::InputFile& file;
    std::vector<std::uint8_t> headers;   // through the end of the section table
    std::vector<PeSection> sections;
    std::vector<PeDataDirectory> directories;
    RsrcLayout layout;
    std::vector<Edit> edits;
    std::map<std::uint64_t, std::vector<std::uint8_t>> patches;   // at input offsets
    std::uint32_t rvaDelta = 0;
    std::uint32_t movedFromRva = 0xFFFFFFFFu;
    bool appended = false;
    std::uint64_t insertPadding = 0;
    std::uint32_t newRsrcRva = 0;
    std::uint32_t newRsrcPointer = 0;
    std::int64_t initializedDelta = 0;
    platform::OutputFile out;
    std::unique_ptr<std::uint8_t[]> pending;   // the first `used` bytes are written, not yet in the file
    std::size_t pendingSize = 0;
    std::size_t used = 0;
    static constexpr std::size_t WindowSize = 64u << 10;
    std::vector<std::uint8_t> window;   // bytes of windowSource from windowAt
    const platform::InputFile* windowSource = nullptr;
    std::uint64_t windowAt = 0;
    bool summing = false;   // the input had a CheckSum, so the output gets a valid one
    PeChecksum checksum;
};

} // namespace

FormatStatus PeImage::WriteWithResources(const ResourceTree& tree, const std::u16string& outPath,
                                platform::Durability durability) const
{
    if (!file || !file->IsOpen()) return FormatStatus::NotOpened;
    Rewrite rewrite(*this, tree);
    return rewrite.Run(outPath, durability);
}
