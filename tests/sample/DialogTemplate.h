// Reads an extended dialog template (the dialog's header, then its items) from the bytes of a
// dialog resource, every read within those bytes. Names and classes given by number read as "#N".
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace dialogtemplate {

struct Control {
    std::wstring windowClass, text;
    int id = 0;
    short x = 0, y = 0, width = 0, height = 0;
    DWORD style = 0, exStyle = 0;
};

struct Dialog {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, width = 0, height = 0;
    std::wstring menu, windowClass, caption, font;
    int pointSize = 0;
    std::vector<Control> controls;
};

class Reader {
public:
    Reader(const BYTE* bytes, std::size_t size) : bytes(bytes), size(size) {}

    bool Ok() const { return ok; }
    WORD Word() { return static_cast<WORD>(Take(2)); }
    DWORD Dword() { return static_cast<DWORD>(Take(4)); }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return static_cast<BYTE>(Take(1)); }
    void AlignTo4() { Skip((4 - position % 4) % 4); }
    void Skip(std::size_t count)
    {
        if (count > size - position) ok = false;
        position = ok ? position + count : size;
    }
    // A zero-terminated UTF-16 string.
    std::wstring Text()
    {
        std::wstring text;
        for (WORD c = Word(); ok && c != 0; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }
    // 0xFFFF and a number, or a string.
    std::wstring NameOrNumber()
    {
        if (position + 2 <= size && bytes[position] == 0xFF && bytes[position + 1] == 0xFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return Text();
    }

private:
    unsigned long Take(std::size_t count)
    {
        if (!ok || count > size - position) {
            ok = false;
            position = size;
            return 0;
        }
        unsigned long value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= static_cast<unsigned long>(bytes[position + i]) << (8 * i);
        position += count;
        return value;
    }

    const BYTE* bytes;
    std::size_t size;
    std::size_t position = 0;
    bool ok = true;
};

// Position and size, in dialog units.
template <class Item>
void ReadBox(Reader& in, Item& item)
{
    item.x = in.Short();
    item.y = in.Short();
    item.width = in.Short();
    item.height = in.Short();
}

// False when the bytes are not a whole extended template.
inline bool Read(const BYTE* bytes, std::size_t size, Dialog& dialog)
{
    Reader in(bytes, size);
    if (in.Word() != 1 || in.Word() != 0xFFFF) return false;
    in.Dword();  // help id
    dialog.exStyle = in.Dword();
    dialog.style = in.Dword();
    const WORD count = in.Word();
    ReadBox(in, dialog);
    dialog.menu = in.NameOrNumber();
    dialog.windowClass = in.NameOrNumber();
    dialog.caption = in.Text();
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = in.Word();
        in.Word();  // weight
        in.Byte();  // italic
        in.Byte();  // character set
        dialog.font = in.Text();
    }
    for (WORD i = 0; i < count && in.Ok(); ++i) {
        in.AlignTo4();
        Control control;
        in.Dword();  // help id
        control.exStyle = in.Dword();
        control.style = in.Dword();
        ReadBox(in, control);
        control.id = static_cast<int>(in.Dword());
        control.windowClass = in.NameOrNumber();
        control.text = in.NameOrNumber();
        in.Skip(in.Word());  // creation data
        dialog.controls.push_back(control);
    }
    return in.Ok();
}

}  // namespace dialogtemplate
