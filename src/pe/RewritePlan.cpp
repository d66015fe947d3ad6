// The rewrite of a PE image with a new resource tree, worked out before a byte is written.
//
// The output is the input with a few byte ranges replaced (the old resource section, or an insertion
// for an appended one; the certificate table removed) and a few fields patched (headers, debug
// directory entries). The resources are rebuilt in place when only sections nothing refers to by
// address follow them; otherwise a new last section takes them.
#include "pe/RewritePlan.h"

#include <algorithm>

#include "pe/ByteReader.h"
#include "pe/ByteSource.h"
#include "pe/ByteWriter.h"
#include "pe/PeFormat.h"
#include "pe/WindowedSource.h"

namespace pe {

namespace {

// Plans a rewrite by recording byte-range edits of the input and field patches keyed by input
// offset, without producing output. The planner first tries to replace the resource section where
// it stands; if the layout refuses that, it starts afresh and appends a section instead. Both
// attempts reset the shared plan, build the resource layout, record their edits, and then
// translate section offsets through those edits before patching the headers. The edits must be
// complete before the first offset is translated, because each one can shift what follows it.
constexpr std::uint32_t MaxRelocationBytes = 64u << 20;
// Loaded images do not read back what lies past 2 GiB, so none is grown beyond it.
constexpr std::uint64_t MaxLoadableImage = 1ull << 31;
// More debug entries than any linker writes; a hostile directory cannot make the patch work unbounded.
constexpr std::uint32_t DebugEntriesPatched = 4096;
// Stands for "no section follows" and "nothing moves". As the largest 32-bit value it also serves
// as the start of a minimum search.
constexpr std::uint32_t NoRva = 0xFFFFFFFFu;


// A search limited to position 0 is a prefix test, so ".debug_info" matches and "x.debug" does
// not.
bool IsMovableSection(const PeSection& section)
{
    // .reloc is found only through its data directory; debug sections only through the symbol table
    // and debug entries, which are fixed. Anything else may be reached by code through RVAs.
    return section.name == ".reloc" || section.name.rfind(".debug", 0) == 0;
}

// One planner serves both attempts. The directory copy, the RVA shift and the plan belong to the
// current attempt and are renewed by Reset; the end of the section table and the input's
// initialized-data size are read once and shared.
class Planner {
public:
    // Dereferences the image's source, so the caller must have checked that there is one.
    Planner(const PeImage& image, const ResourceTree& tree, RewritePlan& plan)
        : image(image), tree(tree), plan(plan), source(*image.Source()) {}

    FormatStatus Run()
    {
        // Computed in 64 bits so that a large offset cannot wrap. With the table at 0x178 and five
        // 40-byte headers it ends at 0x240.
        tableEnd = image.SectionTableOffset() + std::uint64_t(image.Sections().size()) * pe::SectionHeaderSize;
        ByteReader field(source, image.OptionalHeaderOffset() + pe::OptSizeOfInitializedData, 4);
        if (!field.ReadU32(sizeOfInitializedData)) return FormatStatus::BadHeaders;
        // No slot for the resource directory.
        if (image.Directories().size() <= pe::DirectoryResource) return FormatStatus::LayoutRefused;
        FormatStatus rc = PlanInPlace();
        // A refusal is the one result that leads to a second attempt. TooLarge or BadHeaders from
        // the first is final.
        if (rc == FormatStatus::LayoutRefused) rc = PlanAppend();
        if (rc != FormatStatus::Ok) return rc;
        // Set after the attempts because Reset would wipe it. The input offset of the CheckSum
        // field also holds in the output, since the edits lie behind the headers.
        plan.checksum = image.CheckSum() != 0;
        plan.checkSumOffset = image.OptionalHeaderOffset() + pe::OptCheckSum;
        return FormatStatus::Ok;
    }

private:
    void Reset()
    {
        // Drops whatever a refused attempt left behind, edits and patches included; otherwise the
        // appended plan would carry the in-place edit too.
        plan = RewritePlan();
        plan.sections = image.Sections();
        directories = image.Directories();
        rvaDelta = 0;
        movedFromRva = NoRva;
    }

    std::uint64_t RawEnd() const
    {
        // Starts at the header size, so an image without raw section data still has an end behind
        // its headers. What lies past the result belongs to no section's raw data.
        std::uint64_t end = image.SizeOfHeaders();
        for (const PeSection& s : image.Sections())
            if (s.HasRawData()) end = std::max(end, std::uint64_t(s.pointerToRawData) + s.sizeOfRawData);
        return end;
    }

    // The new offset of an input offset that lies outside every replaced range.
    bool Map(std::uint64_t in, std::uint64_t& out) const
    {
        std::int64_t delta = 0;
        for (const RewritePlan::Edit& e : plan.edits) {
            if (in >= e.start && in < e.end) return false;
            // An insertion has start equal to end and pushes the byte at that very offset; a
            // replacement shifts what starts at its end or later. If [0x400, 0x600) becomes 0x800
            // bytes, the delta is 0x600 and offset 0x600 maps to 0xC00, while 0x500 has no new
            // place and fails.
            const bool after = e.start == e.end ? in >= e.start : in >= e.end;
            if (after) delta += std::int64_t(e.newLength) - std::int64_t(e.end - e.start);
        }
        const std::int64_t mapped = std::int64_t(in) + delta;
        // The header fields that receive these offsets are 32 bits wide, so a larger result is a
        // failure rather than a truncated pointer.
        if (mapped < 0 || mapped > 0xFFFFFFFFll) return false;
        out = static_cast<std::uint64_t>(mapped);
        return true;
    }

    // The input is taken by value and the output is written on success alone, so callers may pass
    // the same field for both.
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
        // Bounds the allocation below, whose size comes straight from the file.
        if (relocations.size > MaxRelocationBytes) return false;
        std::vector<std::uint8_t> bytes(relocations.size);
        // A table that cannot be read proves nothing about its targets, so the answer is no and
        // the in-place plan is given up.
        if (!image.ReadRva(relocations.rva, bytes.data(), relocations.size)) return false;
        ByteReader reader(bytes.data(), bytes.size());
        while (reader.Remaining() >= pe::RelocBlockHeaderSize) {
            std::uint32_t page = 0, blockSize = 0;
            reader.ReadU32(page);
            reader.ReadU32(blockSize);
            // The first test keeps the subtraction in the second from wrapping. It also guarantees
            // progress, as a block is at least as long as its own header.
            if (blockSize < pe::RelocBlockHeaderSize || blockSize - pe::RelocBlockHeaderSize > reader.Remaining())
                return false;
            const std::uint32_t entries = blockSize - pe::RelocBlockHeaderSize;
            for (std::uint32_t i = 0; i < entries / 2; ++i) {
                std::uint16_t entry = 0;
                reader.ReadU16(entry);
                // The high four bits are the type and the low twelve the offset within the page:
                // page 0x3000 with entry 0xA010 is type 10 at 0x3010. Type 0 is padding that fixes
                // nothing, so its address is ignored. The sum is 64-bit so that a page near the
                // top cannot wrap to a low address.
                if ((entry >> pe::RelocTypeShift) != 0 && std::uint64_t(page) + (entry & pe::RelocOffsetMask) >= rva)
                    return false;
            }
            // The variable counts bytes, not entries; an odd one left over is skipped so the next
            // block header is read from the right place.
            reader.Skip(entries % 2);
        }
        return reader.Ok();
    }

    // The shift is zero for an appended section and for resources that fit where they are, and
    // then no address counts as moved.
    bool InMovedRange(std::uint32_t rva) const { return rvaDelta != 0 && rva >= movedFromRva; }

    FormatStatus PlanCertificate()
    {
        const PeDataDirectory certificate = image.Directory(pe::DirectoryCertificate);
        if (certificate.rva == 0 && certificate.size == 0) return FormatStatus::Ok;
        // Any change invalidates the signature; its bytes go and the entry is cleared.
        directories[pe::DirectoryCertificate] = {};
        // Unlike the other directories, this one stores a file offset in its address field, so it
        // is used directly without RVA translation.
        const std::uint64_t start = certificate.rva;
        const std::uint64_t end = start + certificate.size;
        if (end > source.Size() || certificate.size == 0) return FormatStatus::Ok;   // nothing in the file to drop
        if (start < RawEnd()) return FormatStatus::LayoutRefused;   // inside the image: not ours to cut
        // A new length of zero makes this a pure cut; data behind the certificate closes up to its
        // start.
        plan.edits.push_back({start, end, 0, false});
        return FormatStatus::Ok;
    }

    // The edits in input order, then the sections and every field that follows from them.
    FormatStatus Finish(int replaced)
    {
        // Must precede RelocateSections, which needs the cut among the edits to compute offsets
        // behind it.
        const FormatStatus rc = PlanCertificate();
        if (rc != FormatStatus::Ok) return rc;
        std::sort(plan.edits.begin(), plan.edits.end(), [](const RewritePlan::Edit& a, const RewritePlan::Edit& b) {
            // The writer walks the edits front to back. With equal starts the shorter range goes
            // first, so an insertion at 0x5000 comes before a certificate cut of [0x5000, 0x5800)
            // and the copy position never steps back.
            return a.start != b.start ? a.start < b.start : a.end < b.end;
        });
        return RelocateSections(replaced);
    }

    FormatStatus PlanInPlace()
    {
        Reset();
        const PeDataDirectory resources = image.Directory(pe::DirectoryResource);
        if (resources.rva == 0) return FormatStatus::LayoutRefused;
        const std::vector<PeSection>& sections = image.Sections();
        int index = -1;
        // The directory must begin exactly at a section's start. Resources that sit in the middle
        // of a section, or in one without raw data, leave the index at -1 and lead to the append
        // path.
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].virtualAddress == resources.rva && sections[i].HasRawData()) index = int(i);
        if (index < 0) return FormatStatus::LayoutRefused;
        const PeSection old = sections[std::size_t(index)];
        // Takes the larger of the mapped and raw sizes, so a directory pointing into the tail of
        // either still counts as inside.
        const std::uint64_t spanEnd = std::uint64_t(old.virtualAddress) + std::max(old.MappedSize(), old.sizeOfRawData);
        const std::uint64_t rawStart = old.pointerToRawData, rawEnd = rawStart + old.sizeOfRawData;
        // Keeps the edit behind the headers and the section table, whose patches are applied at
        // their input offsets.
        if (rawStart < std::max<std::uint64_t>(tableEnd, image.SizeOfHeaders())) return FormatStatus::LayoutRefused;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const PeSection& s = sections[i];
            if (int(i) == index || !s.HasRawData()) continue;
            // Half-open ranges overlap when each starts before the other ends; sections that
            // merely touch pass.
            if (s.pointerToRawData < rawEnd && std::uint64_t(s.pointerToRawData) + s.sizeOfRawData > rawStart)
                return FormatStatus::LayoutRefused;   // raw data shared with another section
        }

        // Nothing else may live in the section we are about to replace.
        for (std::size_t i = 0; i < directories.size(); ++i) {
            // The resource entry is about to be replaced anyway, and the certificate entry holds a
            // file offset, which cannot be compared with section addresses.
            if (i == pe::DirectoryResource || i == pe::DirectoryCertificate) continue;
            if (directories[i].rva >= old.virtualAddress && directories[i].rva < spanEnd)
                return FormatStatus::LayoutRefused;
        }
        // The layout is built for a fixed address because resource data entries hold RVAs. Here
        // the section keeps its old address even if later ones move.
        if (!BuildRsrcLayout(tree, old.virtualAddress, plan.layout)) return FormatStatus::TooLarge;

        std::uint32_t nextRva = NoRva;
        for (const PeSection& s : sections)
            if (s.virtualAddress > old.virtualAddress) nextRva = std::min(nextRva, s.virtualAddress);
        const std::uint64_t newEnd = std::uint64_t(old.virtualAddress) + plan.layout.size;
        // If the new resources end before the next section, or no section follows, the addresses
        // stay as they are and none of the checks below is needed.
        if (nextRva != NoRva && newEnd > nextRva) {
            // One section that cannot move blocks the plan, since the sections above shift
            // together.
            for (const PeSection& s : sections)
                if (s.virtualAddress > old.virtualAddress && !IsMovableSection(s)) return FormatStatus::LayoutRefused;
            if (!RelocationsBelow(old.virtualAddress)) return FormatStatus::LayoutRefused;
            // The overflow is rounded up so that moved sections stay aligned. Resources at 0x5000
            // with a size of 0x2400 end at 0x7400; if the next section is at 0x6000 the excess is
            // 0x1400, and with an alignment of 0x1000 everything from 0x6000 on moves by 0x2000,
            // to 0x8000 and up.
            const std::uint64_t delta = pe::AlignUp(newEnd - nextRva, image.SectionAlignment());
            if (delta > 0x7FFFFFFFu) return FormatStatus::TooLarge;
            rvaDelta = static_cast<std::uint32_t>(delta);
            movedFromRva = nextRva;
        }

        const std::uint64_t newRaw = pe::AlignUp(plan.layout.size, image.FileAlignment());
        if (newRaw > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        plan.edits.push_back({rawStart, rawEnd, newRaw, true});
        // Runs while the section still has its old sizes; they are overwritten just below, before
        // PatchHeaders reads them for the image size and the section table.
        const FormatStatus rc = Finish(index);
        if (rc != FormatStatus::Ok) return rc;
        PeSection& rsrc = plan.sections[std::size_t(index)];
        rsrc.virtualSize = plan.layout.size;
        rsrc.sizeOfRawData = static_cast<std::uint32_t>(newRaw);
        newRsrcRva = rsrc.virtualAddress;
        const bool initializedData = (old.characteristics & pe::ScnInitializedData) != 0;
        // Signed, because the new resources may be smaller: raw data going from 0x600 to 0x400
        // gives -0x200. A section not flagged as initialized data is taken as not counted in the
        // header's total, so the total stays.
        const std::int64_t initialized = initializedData ? std::int64_t(newRaw) - old.sizeOfRawData : 0;
        return PatchHeaders(initialized);
    }

    FormatStatus PlanAppend()
    {
        Reset();
        plan.appended = true;
        // The new header goes directly behind the existing table, so one more entry must fit
        // inside the header area. The loop below also makes sure that no section's raw data begins
        // within that space.
        if (tableEnd + pe::SectionHeaderSize > image.SizeOfHeaders()) return FormatStatus::LayoutRefused;
        for (const PeSection& s : image.Sections())
            if (s.HasRawData() && tableEnd + pe::SectionHeaderSize > s.pointerToRawData)
                return FormatStatus::LayoutRefused;
        std::uint8_t room[pe::SectionHeaderSize];
        if (!ByteReader(source, tableEnd, sizeof room).ReadBytes(room)) return FormatStatus::LayoutRefused;
        // Bytes other than zero mean something is stored behind the table, and writing a header
        // there would destroy it.
        if (std::any_of(room, room + sizeof room, [](std::uint8_t b) { return b != 0; }))
            return FormatStatus::LayoutRefused;
        if (plan.sections.size() >= pe::MaxSectionCount) return FormatStatus::LayoutRefused;

        // Starting from the aligned header size places the section behind the headers even when
        // the image has no sections.
        std::uint64_t virtualEnd = pe::AlignUp(image.SizeOfHeaders(), image.SectionAlignment());
        for (const PeSection& s : plan.sections)
            virtualEnd = std::max(virtualEnd, std::uint64_t(s.virtualAddress) + s.MappedSize());
        const std::uint64_t rva = pe::AlignUp(virtualEnd, image.SectionAlignment());
        if (rva > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        if (!BuildRsrcLayout(tree, static_cast<std::uint32_t>(rva), plan.layout)) return FormatStatus::TooLarge;

        const std::uint64_t insertAt = RawEnd();
        // Section data must start on a file-alignment boundary, and the gap becomes part of the
        // inserted bytes. With raw data ending at 0x5210 and an alignment of 0x200 the section
        // starts at 0x5400, so the padding is 0x1F0; with 0x800 bytes of raw data the edit is
        // 0x9F0 long.
        const std::uint64_t pointer = pe::AlignUp(insertAt, image.FileAlignment());
        const std::uint64_t newRaw = pe::AlignUp(plan.layout.size, image.FileAlignment());
        if (pointer + newRaw > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        // An empty input range makes this an insertion, so data appended behind the sections is
        // kept and moves back.
        plan.edits.push_back({insertAt, insertAt, (pointer - insertAt) + newRaw, true});
        plan.resourcePadding = pointer - insertAt;
        // Has to run before the new section joins the list: its file pointer is already an output
        // offset and must not be translated again.
        const FormatStatus rc = Finish(-1);
        if (rc != FormatStatus::Ok) return rc;

        // The old section stays as dead bytes under a name no resource reader looks for.
        const PeDataDirectory resources = image.Directory(pe::DirectoryResource);
        for (PeSection& s : plan.sections)
            if (resources.rva != 0 && s.virtualAddress == resources.rva && s.name == ".rsrc") {
                // The eight characters fill the field exactly, with no terminating zero. Just the
                // raw name changes, which is what PatchHeaders writes out; the decoded name stays
                // ".rsrc" in the plan.
                static const char dead[pe::SectionNameSize] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};
                std::copy(dead, dead + pe::SectionNameSize, s.rawName);
            }
        PeSection added;
        static const char name[pe::SectionNameSize] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
        std::copy(name, name + pe::SectionNameSize, added.rawName);
        added.name = ".rsrc";
        added.virtualAddress = static_cast<std::uint32_t>(rva);
        added.virtualSize = plan.layout.size;
        added.pointerToRawData = static_cast<std::uint32_t>(pointer);
        added.sizeOfRawData = static_cast<std::uint32_t>(newRaw);
        added.characteristics = pe::ScnInitializedData | pe::ScnMemRead;
        plan.sections.push_back(added);
        newRsrcRva = added.virtualAddress;
        // The appended section is flagged as initialized data, so its full raw size is added to
        // the header's total.
        return PatchHeaders(std::int64_t(newRaw));
    }

    // New file offsets (and, past a moved point, RVAs) of the existing sections.
    // `replaced` is the section whose raw data the new resources take over (-1 for none).
    FormatStatus RelocateSections(int replaced)
    {
        for (std::size_t i = 0; i < plan.sections.size(); ++i) {
            PeSection& s = plan.sections[i];
            // Nothing is ever cut before the sections' raw data, so the replaced one keeps its start.
            if (int(i) != replaced && s.HasRawData() && !Map32(s.pointerToRawData, s.pointerToRawData))
                return FormatStatus::LayoutRefused;
            // Zero means the section has no such table and must remain zero, so it is not
            // translated. A table inside a replaced range has no new offset and refuses the
            // layout.
            if (s.pointerToRelocations != 0 && !Map32(s.pointerToRelocations, s.pointerToRelocations))
                return FormatStatus::LayoutRefused;
            if (s.pointerToLinenumbers != 0 && !Map32(s.pointerToLinenumbers, s.pointerToLinenumbers))
                return FormatStatus::LayoutRefused;
            // Changes the plan's copy and leaves the image's sections alone, so later comparisons
            // with input addresses still work.
            if (InMovedRange(s.virtualAddress)) s.virtualAddress += rvaDelta;
        }
        return FormatStatus::Ok;
    }

    // Keyed by input offset, even for data that moves: the writer applies patches while copying
    // the input. A second patch at the same offset replaces the first.
    void Patch(std::uint64_t inputOffset, ByteWriter bytes) { plan.patches[inputOffset] = bytes.Take(); }

    void Patch32(std::uint64_t inputOffset, std::uint32_t value)
    {
        ByteWriter bytes;
        bytes.PutU32(value);
        Patch(inputOffset, std::move(bytes));
    }

    FormatStatus PatchDebugEntries()
    {
        const PeDataDirectory debug = image.Directory(pe::DirectoryDebug);
        if (debug.rva == 0 || debug.size < pe::DebugEntrySize) return FormatStatus::Ok;
        // The cap also keeps the product below within 32 bits. A trailing partial entry is dropped
        // by the division.
        const std::uint32_t count = std::min<std::uint32_t>(debug.size / pe::DebugEntrySize, DebugEntriesPatched);
        std::uint64_t at = 0;
        // Entries not in the file are left alone.
        if (!image.RvaToOffset(debug.rva, count * pe::DebugEntrySize, at)) return FormatStatus::Ok;
        ByteReader entries(source, at, std::uint64_t(count) * pe::DebugEntrySize);
        if (!entries.Ok()) return FormatStatus::BadHeaders;
        std::uint64_t mappedAt = 0;
        // The mapped offset itself is not needed. The call checks that the table survives, as
        // patches inside a replaced range would never reach the output.
        if (!Map(at, mappedAt)) return FormatStatus::LayoutRefused;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = at + std::uint64_t(i) * pe::DebugEntrySize;
            // The address and the file pointer are neighbouring 32-bit fields, so one slice of
            // eight bytes covers both.
            ByteReader fields = entries.Slice(std::size_t(i) * pe::DebugEntrySize + pe::DebugAddressOfRawData, 8);
            std::uint32_t address = 0, pointer = 0;
            if (!fields.ReadU32(address) || !fields.ReadU32(pointer)) return FormatStatus::BadHeaders;
            if (address != 0 && InMovedRange(address)) address += rvaDelta;
            // The two fields move independently: the address follows the section shift, the
            // pointer follows the edits. A zero pointer or one past the end of the input refers to
            // no data here and is written back unchanged.
            if (pointer != 0 && pointer < source.Size() && !Map32(pointer, pointer)) return FormatStatus::LayoutRefused;
            Patch32(entry + pe::DebugAddressOfRawData, address);
            Patch32(entry + pe::DebugPointerToRawData, pointer);
        }
        return FormatStatus::Ok;
    }

    // Expects the plan's section list to be final and the new resource address to be set, since
    // the image size, the directory and the section table are derived from them.
    FormatStatus PatchHeaders(std::int64_t initializedDelta)
    {
        const std::uint32_t nt = image.NtHeadersOffset();
        const std::uint32_t optional = image.OptionalHeaderOffset();
        // The directory array starts at a different offset in PE32 and PE32+, because some
        // optional header fields are wider in the latter.
        const std::uint32_t directoryBase = optional + pe::OptDataDirectories(image.IsPe32Plus());
        const std::vector<PeSection>& sections = plan.sections;

        if (plan.appended) {
            ByteWriter count;
            count.PutU16(static_cast<std::uint16_t>(sections.size()));
            Patch(nt + pe::NtNumberOfSections, std::move(count));
        }
        std::uint32_t symbols = image.PointerToSymbolTable();
        // As with debug data, a pointer beyond the file is left as it was instead of failing the
        // rewrite.
        if (symbols != 0 && symbols < source.Size()) {
            if (!Map32(symbols, symbols)) return FormatStatus::LayoutRefused;
            Patch32(nt + pe::NtPointerToSymbolTable, symbols);
        }

        std::uint64_t imageEnd = 0;
        // Taken from the new list, so moved and appended sections count. Addition and rounding are
        // done in 64 bits and checked before the value is narrowed.
        for (const PeSection& s : sections)
            imageEnd = std::max(imageEnd, std::uint64_t(s.virtualAddress) + s.MappedSize());
        imageEnd = pe::AlignUp(imageEnd, image.SectionAlignment());
        if (imageEnd > 0xFFFFFFFFu) return FormatStatus::TooLarge;
        // An image that already exceeds the limit may still be rewritten, as long as it does not
        // grow.
        if (imageEnd > MaxLoadableImage && imageEnd > image.SizeOfImage()) return FormatStatus::TooLarge;
        Patch32(optional + pe::OptSizeOfImage, static_cast<std::uint32_t>(imageEnd));
        const std::int64_t initialized = std::int64_t(sizeOfInitializedData) + initializedDelta;
        // The input's total may not match its sections, so a shrink could take it below zero;
        // clamping avoids a wrapped, huge value.
        Patch32(optional + pe::OptSizeOfInitializedData,
                static_cast<std::uint32_t>(std::clamp<std::int64_t>(initialized, 0, 0xFFFFFFFFll)));
        Patch32(optional + pe::OptCheckSum, 0);   // summed as zero, written at the end

        for (std::size_t i = 0; i < directories.size(); ++i) {
            PeDataDirectory d = directories[i];
            // The local copy of the directories still has the old resource entry, so the new
            // address and size are supplied here. The certificate entry is kept out of the shift
            // because its value is not an RVA.
            if (i == pe::DirectoryResource) d = {newRsrcRva, plan.layout.size};
            else if (i != pe::DirectoryCertificate && InMovedRange(d.rva)) d.rva += rvaDelta;
            Patch32(directoryBase + pe::DataDirectorySize * i, d.rva);
            Patch32(directoryBase + pe::DataDirectorySize * i + 4, d.size);
        }

        // Writes the on-disk header layout field by field: 8 name bytes, six 32-bit values, two
        // 16-bit counts and the 32-bit flags, 40 bytes in total. The order must not change. For an
        // appended section the last header lands in the zeroed space PlanAppend checked.
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const PeSection& s = sections[i];
            ByteWriter h;
            h.PutBytes(s.rawName, sizeof s.rawName);
            h.PutU32(s.virtualSize);
            h.PutU32(s.virtualAddress);
            h.PutU32(s.sizeOfRawData);
            h.PutU32(s.pointerToRawData);
            h.PutU32(s.pointerToRelocations);
            h.PutU32(s.pointerToLinenumbers);
            h.PutU16(s.numberOfRelocations);
            h.PutU16(s.numberOfLinenumbers);
            h.PutU32(s.characteristics);
            Patch(image.SectionTableOffset() + i * pe::SectionHeaderSize, std::move(h));
        }
        return PatchDebugEntries();
    }

    const PeImage& image;
    const ResourceTree& tree;
    RewritePlan& plan;
    WindowedSource source;   // the few header fields and tables read here lie close together
    std::uint64_t tableEnd = 0;   // of the input's section table
    std::uint32_t sizeOfInitializedData = 0;
    std::vector<PeDataDirectory> directories;   // the new ones, but for the resources and the moved RVAs
    std::uint32_t rvaDelta = 0;
    std::uint32_t movedFromRva = NoRva;
    // Set by both attempts just before PatchHeaders, which puts it in the resource directory
    // entry.
    std::uint32_t newRsrcRva = 0;
};

} // namespace

FormatStatus PlanRewrite(const PeImage& image, const ResourceTree& tree, RewritePlan& plan)
{
    if (!image.Source()) return FormatStatus::NotOpened;
    Planner planner(image, tree, plan);
    const FormatStatus rc = planner.Run();
    // A failed plan is emptied, so the caller never receives edits or patches from an attempt that
    // broke off halfway.
    if (rc != FormatStatus::Ok) plan = RewritePlan();
    return rc;
}

} // namespace pe
