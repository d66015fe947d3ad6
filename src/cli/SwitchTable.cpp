// Splitting the argument vector into switches and values.
#include "cli/SwitchTable.h"

#include <algorithm>

#include "text/AsciiText.h"
#include "text/Texts.h"

using text::IsAsciiDigit;
using text::LoadText;
using text::TextId;

namespace cli {

// Splits an argument vector into a sorted map from each switch to its value and answers questions
// about it. Parse stops at the first word it cannot place and keeps the reason for the caller; the
// queries then compare the map with the loaded texts of string ids. Check the result of Parse
// before asking, since a refused command line leaves the switches read so far in the map.
bool SwitchTable::IsSwitch(const std::u16string& argument)
{
    // "-5" or "-" are values (a version may be negative), never switches.
    return argument.size() > 1 && argument[0] == u'-' && !IsAsciiDigit(argument[1]);
}

int SwitchTable::Parse(const std::vector<std::u16string>& arguments)
{
    entries.clear();
    if (arguments.size() <= 1) return 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        if (!IsSwitch(argument)) return Refuse(TextId::StrayWordNote, argument);  // a word that follows no switch
        std::u16string value;
        // Taking the value also moves i past it: in "-a -5 -b", "-5" becomes the value of "-a" and
        // the next turn starts at "-b".
        if (i + 1 < arguments.size() && !IsSwitch(arguments[i + 1])) value = arguments[++i];
        std::vector<std::u16string> values;
        // An empty argument is used up but not stored, so WithoutValue lists its switch.
        if (!value.empty()) values.push_back(value);
        // emplace never replaces an existing key; false in second means the switch was there
        // already.
        if (!entries.emplace(argument, std::move(values)).second) return Refuse(TextId::SwitchTwiceNote, argument);
    }
    return static_cast<int>(entries.size());
}

int SwitchTable::Refuse(TextId note, const std::u16string& word)
{
    refusalNote = note;
    refusedWord = word;
    return -1;
}

std::u16string SwitchTable::FirstOutside(std::initializer_list<TextId> switchIds) const
{
    for (const auto& entry : entries)
        if (std::none_of(switchIds.begin(), switchIds.end(), [&](TextId id) { return LoadText(id) == entry.first; }))
            return entry.first;
    return {};
}

std::vector<std::u16string> SwitchTable::WithoutValue() const
{
    std::vector<std::u16string> names;
    for (const auto& [name, values] : entries)
        if (values.empty()) names.push_back(name);
    return names;
}

bool SwitchTable::HasOnly(std::initializer_list<TextId> switchIds) const
{
    return FirstOutside(switchIds).empty();  // no switch is empty text
}

bool SwitchTable::Has(TextId switchId) const
{
    return entries.count(LoadText(switchId)) != 0;
}

std::u16string SwitchTable::Value(TextId switchId, std::size_t index, const std::u16string& fallback) const
{
    const auto found = entries.find(LoadText(switchId));
    if (found == entries.end() || index >= found->second.size()) return fallback;
    return found->second[index];
}

} // namespace cli
