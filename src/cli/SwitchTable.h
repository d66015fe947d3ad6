// The parsed command line: each switch as typed, with its values.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "text/TextId.h"

class SwitchTable {
public:
    // Fills the table from the whole argument vector, element 0 (the program) skipped.
    // Returns the number of distinct switches, or -1 for a malformed command line.
    int Parse(const std::vector<std::u16string>& arguments);

    // Every switch in the table is the text of one of the string ids (true when empty).
    bool HasOnly(std::initializer_list<TextId> switchIds) const;
    bool Has(TextId switchId) const;
    // The value at that index, or the fallback when the switch is absent or has fewer values.
    std::u16string Value(TextId switchId, std::size_t index, const std::u16string& fallback) const;

    std::size_t Count() const { return entries.size(); }
    void Clear() { entries.clear(); }

    static bool IsSwitch(const std::u16string& argument);

private:
    // std::u16string orders by plain code units, so switches stay case-sensitive.
    std::map<std::u16string, std::vector<std::u16string>> entries;
};
