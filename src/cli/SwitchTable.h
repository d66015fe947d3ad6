// The parsed command line: each switch as typed, with its values.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "text/TextId.h"

namespace cli {

class SwitchTable {
public:
    // Fills the table from the whole argument vector, element 0 (the program) skipped.
    // Returns the number of distinct switches, or -1 for a malformed command line.
    int Parse(const std::vector<std::u16string>& arguments);

    // Every switch in the table is the text of one of the string ids (true when empty).
    bool HasOnly(std::initializer_list<text::TextId> switchIds) const;
    bool Has(text::TextId switchId) const;
    // The value at that index, or the fallback when the switch is absent or has fewer values.
    std::u16string Value(text::TextId switchId, std::size_t index, const std::u16string& fallback) const;

    // The first switch, in the table's order, that is none of the string ids; empty when there is none.
    std::u16string FirstOutside(std::initializer_list<text::TextId> switchIds) const;
    // The switches given without a value, in the table's order.
    std::vector<std::u16string> WithoutValue() const;
    // Why the last Parse gave -1: the note's id and the word it names.
    text::TextId RefusalNote() const { return refusalNote; }
    const std::u16string& RefusedWord() const { return refusedWord; }

    std::size_t Count() const { return entries.size(); }
    void Clear() { entries.clear(); }

    static bool IsSwitch(const std::u16string& argument);

private:
    int Refuse(text::TextId note, const std::u16string& word);

    // std::u16string orders by plain code units, so switches stay case-sensitive.
    std::map<std::u16string, std::vector<std::u16string>> entries;
    text::TextId refusalNote = text::TextId::StrayWordNote;
    std::u16string refusedWord;
};

} // namespace cli
