/*
 * Copies the package held in the program's own resources into a folder so that the final name
 * never shows a half-written file. EnsureFolder first turns a path into a full one and makes what
 * is missing, remembering what it made; WritePackage then fills a partial file beside the target
 * and renames it at the end. A caller whose write fails passes the Folder to RemoveMadeFolders,
 * because WritePackage removes only its own partial file.
 */
#include "PackageWriter.h"

#include <string_view>

#include "TemplateIds.h"

namespace {

// Large enough to keep the disk busy, small enough that progress and a stop come quickly.
constexpr DWORD PieceSize = 1u << 20;

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A new file beside the final name that no one else has: never an existing file or a link.
HANDLE CreatePartialFile(const std::wstring& target, std::wstring& partial)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // For app.pkg and process 1234 the first try is app.pkg.1234-0.part, then
        // app.pkg.1234-1.part. CREATE_NEW refuses a name in use, which moves on to the next;
        // another error, such as denied access, ends the loop at once.
        partial = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".part";
        HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

Package EmbeddedPackage()
{
    Package package;
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(PackageResourceId), L"BIN");
    HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
    package.bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    package.found = package.bytes != nullptr;
    package.size = package.found ? SizeofResource(self, found) : 0;
    return package;
}

bool IsPlainFileName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..") return false;
    // Windows drops trailing dots and spaces, so the file would get another name than the one
    // asked for.
    if (name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t c : name) {
        // Refusing separators and the colon keeps the name inside the folder, with no drive or
        // stream part.
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

Folder EnsureFolder(const std::wstring& path)
{
    Folder folder;
    if (path.empty()) return folder;
    // Asked with no buffer, the call counts the terminator; the second call leaves it out, so a
    // length not below size means the path didn't fit.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return folder;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return folder;
    full.resize(length);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    // Each missing folder from the innermost outwards, so that a failure can take them back.
    std::vector<std::wstring> missing;
    // With only C:\a present, C:\a\b\c lists C:\a\b\c and then C:\a\b. The walk ends before a
    // drive root: in C:\a the last separator is at 2, below 3.
    for (std::wstring at = full; !at.empty() && GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES;) {
        missing.push_back(at);
        const std::size_t cut = at.find_last_of(L"\\/");
        if (cut == std::wstring::npos || cut < 3) break;
        at.resize(cut);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!CreateDirectoryW(it->c_str(), nullptr)) break;
        // Made outermost first but stored innermost first, the order in which RemoveMadeFolders
        // can delete them.
        folder.made.insert(folder.made.begin(), *it);
    }
    if (IsFolder(full)) folder.path = full;
    else RemoveMadeFolders(folder);
    return folder;
}

void RemoveMadeFolders(const Folder& folder)
{
    for (const std::wstring& made : folder.made) {
        // Only an empty folder can be removed; once one stays, the ones around it aren't empty
        // either.
        if (!RemoveDirectoryW(made.c_str())) break;
    }
}

std::wstring JoinPath(std::wstring folder, const std::wstring& name)
{
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + name;
}

WriteResult WritePackage(const Package& package, const std::wstring& folder, const std::wstring& name, bool replace,
                         const WriteProgress& progress)
{
    if (!package.found || !IsPlainFileName(name) || !IsFolder(folder)) return WriteResult::Failed;
    const std::wstring target = JoinPath(folder, name);
    std::wstring partial;
    HANDLE file = CreatePartialFile(target, partial);
    if (file == INVALID_HANDLE_VALUE) return WriteResult::Failed;
    WriteResult result = WriteResult::Written;
    std::uint64_t written = 0;
    while (result == WriteResult::Written && written < package.size) {
        const DWORD piece = package.size - written < PieceSize ? DWORD(package.size - written) : PieceSize;
        DWORD done = 0;
        if (!WriteFile(file, package.bytes + written, piece, &done, nullptr) || done != piece) {
            result = WriteResult::Failed;
        } else {
            written += piece;
            if (progress && !progress(written)) result = WriteResult::Cancelled;
        }
    }
    if (result == WriteResult::Written && !FlushFileBuffers(file)) result = WriteResult::Failed;
    // CloseHandle comes first in the test so that it runs whatever the result. The file was opened
    // without sharing, so it has to be closed before the move.
    if (!CloseHandle(file) && result == WriteResult::Written) result = WriteResult::Failed;
    // A last chance to cancel before the final name appears, and the only call to progress for an
    // empty package.
    if (result == WriteResult::Written && progress && !progress(written)) result = WriteResult::Cancelled;
    // Without the replace flag the move fails if a file of that name exists, even one that
    // appeared after the caller looked.
    if (result == WriteResult::Written &&
        MoveFileExW(partial.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return result;
    DeleteFileW(partial.c_str());
    return result == WriteResult::Written ? WriteResult::Failed : result;
}
