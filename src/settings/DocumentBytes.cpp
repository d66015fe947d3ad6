// The byte checks of a settings document, the same for both engines.
#include "settings/DocumentBytes.h"

#include <cstddef>

namespace settings {

namespace {

// The document as a sequence of code units: single bytes, or UTF-16 units of either order. Only
// units below 0x80 matter here, and no multi-byte form of an encoding an engine reads hides one.
class Units {
public:
    explicit Units(std::string_view bytes) : bytes(bytes)
    {
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        if (bytes.size() < 2) return;
        // A byte-order mark, or a first character of ASCII written in UTF-16 without one.
        if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) != 0 && at(1) == 0)) width = 2;
        if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) != 0)) {
            width = 2;
            bigEndian = true;
        }
    }
    bool Wide() const { return width == 2; }
    std::size_t Count() const { return bytes.size() / width; }
    unsigned operator[](std::size_t i) const
    {
        const auto at = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
        if (width == 1) return at(i);
        const unsigned low = at(2 * i + (bigEndian ? 1 : 0)), high = at(2 * i + (bigEndian ? 0 : 1));
        return low | high << 8;
    }
    // Whether the units from `i` on spell the ASCII text.
    bool At(std::size_t i, std::string_view text) const
    {
        if (Count() - i < text.size()) return false;
        for (std::size_t k = 0; k < text.size(); ++k)
            if ((*this)[i + k] != static_cast<unsigned char>(text[k])) return false;
        return true;
    }
    // The index just past the first `text` from `i` on, or Count().
    std::size_t After(std::size_t i, std::string_view text) const
    {
        for (; i < Count(); ++i)
            if (At(i, text)) return i + text.size();
        return Count();
    }

private:
    std::string_view bytes;
    std::size_t width = 1;
    bool bigEndian = false;
};

// Counts the '=' of each tag outside its quoted values: in a well-formed start tag, one per
// attribute. Comments, CDATA sections and processing instructions hold no attributes and are
// passed over whole; a malformed document may be miscounted, but the engine refuses it anyway.
bool AttributesWithinLimit(const Units& units)
{
    const std::size_t count = units.Count();
    std::size_t i = 0;
    while (i < count) {
        if (units[i] != '<') {
            ++i;
            continue;
        }
        if (units.At(i, "<!--")) {
            i = units.After(i + 4, "-->");
            continue;
        }
        if (units.At(i, "<![CDATA[")) {
            i = units.After(i + 9, "]]>");
            continue;
        }
        if (units.At(i, "<?")) {
            i = units.After(i + 2, "?>");
            continue;
        }
        int attributes = 0;
        for (++i; i < count && units[i] != '>' && units[i] != '<'; ++i) {
            const unsigned unit = units[i];
            if (unit == '"' || unit == '\'') {
                while (++i < count && units[i] != unit) {}
                if (i == count) break;
            } else if (unit == '=' && ++attributes > MaxAttributes) {
                return false;
            }
        }
        if (i < count && units[i] == '>') ++i;
    }
    return true;
}

} // namespace

bool PassesByteChecks(std::string_view bytes)
{
    const Units units(bytes);
    // Both engines stop reading at a NUL after the document element and take what came before.
    for (std::size_t i = 0; i < units.Count(); ++i)
        if (units[i] == 0) return false;
    // Nor does either mind a last byte that is half a UTF-16 unit.
    if (units.Wide() && bytes.size() % 2 != 0) return false;
    return AttributesWithinLimit(units);
}

} // namespace settings
