// Finding the element and attribute names a settings file holds that none of its readers looks at.
#include "settings/UnknownNames.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>

#include "text/AsciiText.h"
#include "text/Texts.h"
#include "platform/ConsoleMessage.h"
#include "platform/Utf.h"

using text::LoadText;
using text::TextId;

namespace settings {

namespace {

constexpr TextId ElementNames[] = {TextId::XmlRoot,      TextId::XmlInstaller, TextId::XmlDisplayName, TextId::XmlVersion,
                                   TextId::XmlIconPath, TextId::XmlLocations, TextId::XmlLocation};
constexpr TextId AttributeNames[] = {TextId::XmlRootVersion, TextId::XmlSourceFile, TextId::XmlTargetPath,
                                     TextId::XmlTargetFile, TextId::XmlLcid};

// Levenshtein distance over A-Z-folded code units.
std::size_t Distance(const std::u16string& a, const std::u16string& b)
{
    // One row of the edit table is enough: after pass i, row[j] is the distance between the first
    // i units of a and the first j units of b. It starts as the distance from an empty a, which is
    // j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = text::AsciiLower(a[i - 1]) == text::AsciiLower(b[j - 1]);
            // Here row[j] still belongs to the previous pass and row[j - 1] to this one, so the
            // three choices are dropping a unit of a, inserting one of b, or replacing one, at no
            // cost when they match. Swapped neighbours cost two: "abc" against "acb" gives 2.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The match is exact, case included, unlike Distance: a name wrong only in its A-Z case is unknown
// here, yet lies at distance 0 from the right one.
bool IsKnown(const std::u16string& name, bool attribute)
{
    const auto matches = [&](TextId id) { return LoadText(id) == name; };
    return attribute ? std::any_of(std::begin(AttributeNames), std::end(AttributeNames), matches)
                     : std::any_of(std::begin(ElementNames), std::end(ElementNames), matches);
}

} // namespace

std::u16string ClosestKnownName(const std::u16string& name, bool attribute)
{
    std::u16string best;
    std::size_t bestDistance = 0;
    const auto consider = [&](TextId id) {
        const std::u16string known = LoadText(id);
        const std::size_t distance = Distance(name, known);
        // On a tie the earlier table entry stays, since only a smaller distance replaces it.
        if (best.empty() || distance < bestDistance) {
            best = known;
            bestDistance = distance;
        }
    };
    if (attribute) std::for_each(std::begin(AttributeNames), std::end(AttributeNames), consider);
    else std::for_each(std::begin(ElementNames), std::end(ElementNames), consider);
    // Two slips at most, and never more than a third of the name: "foo" is not "iconPath".
    const std::size_t allowed = std::min<std::size_t>(2, std::max(name.size(), best.size()) / 3);
    // Integer division makes short names strict: with both of 5 units one edit is allowed, with
    // both of 2 none, so only a difference in case still gets a suggestion.
    return bestDistance <= allowed ? best : std::u16string();
}

std::vector<std::u16string> UnknownNameLines(const std::u16string& path, const std::vector<XmlName>& names)
{
    std::vector<std::u16string> lines;
    // The kind is part of the key, so a name unknown both as element and as attribute is told once
    // for each.
    std::set<std::pair<bool, std::u16string>> told;
    for (const XmlName& entry : names) {
        // Each name once, where it first stands: a wrapper repeated a hundred times is one slip.
        if (IsKnown(entry.name, entry.attribute) || !told.emplace(entry.attribute, entry.name).second) continue;
        const std::u16string line = platform::FromUtf8(std::to_string(entry.line));
        std::u16string text = platform::ConsoleMessage(
            u"", entry.attribute ? TextId::XmlUnknownAttributeNote : TextId::XmlUnknownElementNote, {path, line, entry.name});
        const std::u16string closest = ClosestKnownName(entry.name, entry.attribute);
        if (!closest.empty()) text += platform::ConsoleMessage(u"", TextId::XmlSuggestionNote, {closest});
        lines.push_back(text);
    }
    return lines;
}

} // namespace settings
