// Version information of a file, as the system's version functions give it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The size of the file's version resource (type 16, id 1, language as the loader chooses); 0 when
// the file has none or cannot be read. The buffer is exactly the resource, so writing it back
// does not grow the resource.
std::uint32_t GetVersionInfoSize(const std::u16string& path);
// The resource's bytes; false when there is none.
bool GetVersionInfo(const std::u16string& path, std::vector<std::uint8_t>& buffer);

// Looks up a value in a VS_VERSIONINFO blob: "\" (the fixed file information),
// "\VarFileInfo\Translation", "\StringFileInfo\040904b0\ProductVersion". Keys match without regard
// to ASCII case, with exact length. `value` points into `buffer`; `length` is wValueLength as stored:
// UTF-16 units with the terminator for a text value, bytes for a binary one.
bool QueryVersionValue(const std::uint8_t* buffer, std::size_t size, const std::u16string& subBlock,
                       const std::uint8_t*& value, std::uint32_t& length);
