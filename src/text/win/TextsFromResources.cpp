// The string table from the program's own STRINGTABLE resource, which the build makes of
// text/TextTable.inc.
#include "text/Texts.h"

#include <windows.h>

std::u16string LoadText(TextId textId)
{
    const int id = static_cast<int>(textId);
    // The loader reads only the low 16 bits of an id; anything wider is not in the table.
    if (id < 0 || id > 0xffff) return {};
    // With no buffer the loader hands out the resource's own text and its length, whatever it is.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
}
