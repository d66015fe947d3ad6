// The string table compiled into the program, as a host without resources keeps it.
#include "text/Texts.h"

#include <map>

namespace {

const std::map<TextId, std::u16string>& Table()
{
#define PW_PATH_SEPARATOR "/"
#define PW_TEXT(id, name, text) {TextId::name, u"" text},
    static const std::map<TextId, std::u16string> table = {
#include "text/TextTable.inc"
    };
#undef PW_TEXT
#undef PW_PATH_SEPARATOR
    return table;
}

} // namespace

std::u16string LoadText(TextId id)
{
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? std::u16string() : it->second;
}
