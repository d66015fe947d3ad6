// The string table compiled into the program, as a host without resources keeps it.
#include "text/Texts.h"

#include <map>

namespace {

const std::map<int, std::u16string>& Table()
{
#define PW_PATH_SEPARATOR "/"
#define PW_TEXT(id, text) {id, u"" text},
    static const std::map<int, std::u16string> table = {
#include "text/TextTable.inc"
    };
#undef PW_TEXT
#undef PW_PATH_SEPARATOR
    return table;
}

} // namespace

std::u16string LoadText(int id)
{
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? std::u16string() : it->second;
}
