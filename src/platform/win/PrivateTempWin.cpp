// Private temporary folders on Windows: each beside a lock file that its run holds open without
// sharing and that is deleted when closed, so the lock file goes with the run however the run ends,
// and a folder without one belongs to a run that is gone.
#include "platform/win/PrivateTemp.h"

#include "platform/PendingFile.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

#include <cstdlib>
#include <random>
#include <windows.h>

namespace platform {

namespace {

constexpr wchar_t Prefix[] = L"packwright-";
constexpr wchar_t LockSuffix[] = L".lock";
constexpr wchar_t PendingName[] = L"\\pending";
constexpr DWORD PendingLimit = 16384;

struct OwnFolder {
    std::wstring path;   // without a trailing backslash
    HANDLE lock = INVALID_HANDLE_VALUE;
};

OwnFolder& Own()
{
    static OwnFolder own;
    return own;
}

// The long form of the user's temporary folder, with its trailing backslash.
std::wstring UserTempFolder()
{
    wchar_t shortPath[260];
    const DWORD length = GetTempPathW(260, shortPath);
    if (length == 0 || length >= 260) return {};
    wchar_t longPath[520];
    const DWORD longLength = GetLongPathNameW(shortPath, longPath, 520);
    if (longLength == 0 || longLength >= 520) return {};
    return std::wstring(longPath, longLength);
}

bool IsPlainFile(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Removes the file a dead run noted as half-done, if it still bears the name we give such files
// ("~name.digits.tmp") and is a plain file.
void RemovePendingFile(const std::wstring& folder)
{
    const HANDLE file = CreateFileW((folder + PendingName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::wstring path(PendingLimit / sizeof(wchar_t), L'\0');
    DWORD got = 0;
    const bool read = ReadFile(file, path.data(), PendingLimit, &got, nullptr) != FALSE;
    CloseHandle(file);
    if (!read || got == 0 || got >= PendingLimit) return;
    path.resize(got / sizeof(wchar_t));
    const std::size_t slash = path.find_last_of(L'\\');
    const std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    if (name.size() > 5 && name[0] == L'~' && name.compare(name.size() - 4, 4, L".tmp") == 0 &&
        IsPlainFile(GetFileAttributesW(path.c_str())))
        DeleteFileW(path.c_str());
}

// Our folders hold only files: anything else inside (a folder, a link) is left, and so is the folder.
void RemoveFolder(const std::wstring& folder)
{
    RemovePendingFile(folder);
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (IsPlainFile(entry.dwFileAttributes)) DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring RandomName()
{
    static std::mt19937_64 random{std::random_device{}() ^ (std::uint64_t(GetCurrentProcessId()) << 32) ^
                                  GetTickCount64()};
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = Prefix;
    for (int i = 0; i < 10; ++i) name.push_back(Letters[random() % (sizeof(Letters) / sizeof(wchar_t) - 1)]);
    return name;
}

} // namespace

std::u16string PrivateTempFolder()
{
    // Asked each time, as a temporary folder that cannot be had fails the build even after an
    // earlier one made the private folder.
    const std::wstring base = UserTempFolder();
    if (base.empty()) return {};
    OwnFolder& own = Own();
    for (int attempt = 0; own.path.empty() && attempt < 100; ++attempt) {
        const std::wstring folder = base + RandomName();
        // The lock file comes first: a folder without one never belongs to a living run.
        const HANDLE lock = CreateFileW((folder + LockSuffix).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
            CloseHandle(lock);
            if (taken) continue;
            break;
        }
        own = {folder, lock};
        std::atexit(RemovePrivateTempFolder);
    }
    return own.path.empty() ? std::u16string() : FromWide(own.path + L"\\");
}

void RemovePrivateTempFolder()
{
    OwnFolder& own = Own();
    if (own.path.empty()) return;
    RemoveFolder(own.path);
    CloseHandle(own.lock);   // deletes the lock file
    own = {};
}

void NotePendingFile(const std::u16string& path)
{
    if (PrivateTempFolder().empty()) return;
    const HANDLE file = CreateFileW((Own().path + PendingName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::wstring text = ToWide(path);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

void ClearPendingFile()
{
    if (!Own().path.empty()) DeleteFileW((Own().path + PendingName).c_str());
}

void SweepDeadTempFolders()
{
    const std::wstring base = UserTempFolder();
    if (base.empty()) return;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((base + Prefix + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD attributes = entry.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::wstring folder = base + entry.cFileName;
        if (folder == Own().path) continue;
        // A living run holds its lock file open unshared, so it can be neither deleted nor found gone.
        const std::wstring lock = folder + LockSuffix;
        if (GetFileAttributesW(lock.c_str()) != INVALID_FILE_ATTRIBUTES ? !DeleteFileW(lock.c_str())
                                                                        : GetLastError() != ERROR_FILE_NOT_FOUND)
            continue;
        RemoveFolder(folder);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

} // namespace platform
