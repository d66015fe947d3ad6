// The package the installer carries ("BIN" 300) and its writing into a folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Package {
    const std::uint8_t* bytes = nullptr;
    std::uint64_t size = 0;
    bool found = false;
};

Package EmbeddedPackage();

// The stamped name becomes a file in the chosen folder, so it must be one plain file name.
bool IsPlainFileName(const std::wstring& name);

// A folder to write into: `path` made absolute and created with its missing parents.
struct Folder {
    std::wstring path;             // empty when it cannot be made a folder (a file is in the way, say)
    std::vector<std::wstring> made;  // the folders this call created, innermost first
};

Folder EnsureFolder(const std::wstring& path);

// Removes the folders EnsureFolder made, as far as they are still empty.
void RemoveMadeFolders(const Folder& folder);

std::wstring JoinPath(std::wstring folder, const std::wstring& name);

enum class WriteResult { Written, Failed, Cancelled };

// Called after each piece with the bytes written so far; false stops the write.
using WriteProgress = std::function<bool(std::uint64_t written)>;

// Writes the package under a temporary name in `folder` and renames it to `name` once complete,
// over an existing file only when `replace` is set. A failed or stopped write leaves nothing.
WriteResult WritePackage(const Package& package, const std::wstring& folder, const std::wstring& name, bool replace,
                         const WriteProgress& progress);
