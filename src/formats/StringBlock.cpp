// Assembly of one string-table block.
#include "formats/StringBlock.h"

#include "pe/ByteReader.h"

namespace {

// Rebuilds a block entry by entry, taking the new text for one slot and the old bytes or an empty
// entry for the others. BuildStringBlock moves a reader over the old block in step with
// BlockWriter, which checks the room left before each write.
constexpr int EntriesPerBlock = 16;

class BlockWriter {
public:
    explicit BlockWriter(std::span<std::uint8_t> target) : buffer(target) {}

    bool PutEntry(std::u16string_view units)
    {
        // The count is stored in 16 bits, and an entry takes two bytes for it plus two per unit:
        // "abc" needs 8, an empty text 2.
        if (units.size() > 0xFFFF || !Fits(2 + 2 * units.size())) return false;
        PutU16(static_cast<std::uint16_t>(units.size()));
        for (const char16_t unit : units) PutU16(static_cast<std::uint16_t>(unit));
        return true;
    }
    // Copies an entry of an old block as it is: its count and its units.
    bool PutRaw(std::span<const std::uint8_t> bytes)
    {
        if (!Fits(bytes.size())) return false;
        for (const std::uint8_t byte : bytes) buffer[used++] = byte;
        return true;
    }
    std::size_t Used() const { return used; }

private:
    // `used` never exceeds the buffer's size, so the subtraction cannot wrap.
    bool Fits(std::size_t bytes) const { return bytes <= buffer.size() - used; }
    void PutU16(std::uint16_t value)
    {
        buffer[used++] = static_cast<std::uint8_t>(value);
        buffer[used++] = static_cast<std::uint8_t>(value >> 8);
    }
    std::span<std::uint8_t> buffer;
    std::size_t used = 0;
};

} // namespace

DataFormatStatus BuildStringBlock(std::span<std::uint8_t> buffer, std::optional<std::span<const std::uint8_t>> oldBlock,
                     std::u16string_view text, std::uint32_t stringId, std::size_t& size)
{
    size = 0;
    // String 37 is entry 5, in block 37 / 16 + 1 = 3.
    const int replaced = static_cast<int>(stringId % EntriesPerBlock);
    BlockWriter writer(buffer);
    ByteReader old = oldBlock ? ByteReader(oldBlock->data(), oldBlock->size()) : ByteReader();
    for (int entry = 0; entry < EntriesPerBlock; ++entry) {
        std::span<const std::uint8_t> oldEntry;
        if (oldBlock) {
            const std::size_t start = old.Offset();
            std::uint16_t units = 0;
            // The replaced entry is read over as well, or the following entries would be taken
            // from the wrong place.
            if (!old.ReadU16(units) || !old.Skip(2 * std::size_t{units})) return DataFormatStatus::BadStringBlock;
            oldEntry = oldBlock->subspan(start, old.Offset() - start);
        }
        bool written;
        if (entry == replaced) written = writer.PutEntry(text);
        else if (oldBlock) written = writer.PutRaw(oldEntry);
        else written = writer.PutEntry({});
        if (!written) return DataFormatStatus::DoesNotFit;
    }
    size = writer.Used();
    return DataFormatStatus::Ok;
}
