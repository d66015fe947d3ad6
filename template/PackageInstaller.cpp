// The template installer. It carries one package (resource "BIN" 300) and writes it, under its
// file name (string 516), into a folder: chosen by the user when started without arguments,
// or given as "/extract DIR", which runs silently. Exit code 0 when the package was written,
// 1 when it was not, 2 when the user cancelled.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "TemplateIds.h"

namespace {

constexpr int ExitWritten = 0;
constexpr int ExitFailed = 1;
constexpr int ExitCancelled = 2;

constexpr LANGID EnglishUs = 0x0409;
// The languages the generator stamps, in its order.
constexpr LANGID StampedLanguages[] = {0x0409, 0x0407, 0x0C0A, 0x040C, 0x0410, 0x0411, 0x0804};

HMODULE Self()
{
    return GetModuleHandleW(nullptr);
}

// One entry of a string-table block in exactly this language; false when the block or the
// entry is missing or empty. The block is walked within its size, whatever it holds.
bool FindStringIn(UINT id, LANGID language, std::wstring& text)
{
    HRSRC found = FindResourceExW(Self(), MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(Self(), found);
    const auto* units = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!units) return false;
    const std::size_t count = SizeofResource(Self(), found) / sizeof(WCHAR);
    std::size_t pos = 0;
    for (UINT slot = 0; slot < id % 16; ++slot) {
        if (pos >= count) return false;
        pos += 1 + units[pos];
    }
    if (pos >= count || units[pos] == 0 || units[pos] > count - pos - 1) return false;
    text.assign(units + pos + 1, units[pos]);
    return true;
}

// The text in the user's language: that exact language, else a stamped language of the same
// family (Swiss German finds German), else U.S. English.
std::wstring LoadText(UINT id)
{
    const LANGID user = GetUserDefaultUILanguage();
    std::wstring text;
    if (FindStringIn(id, user, text)) return text;
    for (LANGID language : StampedLanguages) {
        if (PRIMARYLANGID(language) == PRIMARYLANGID(user) && FindStringIn(id, language, text)) return text;
    }
    FindStringIn(id, EnglishUs, text);
    return text;
}

// Replaces %1, %2, %3 in order with the arguments.
std::wstring Fill(std::wstring text, std::initializer_list<std::wstring_view> arguments)
{
    wchar_t marker[] = L"%1";
    for (std::wstring_view argument : arguments) {
        const std::size_t at = text.find(marker);
        if (at != std::wstring::npos) text.replace(at, 2, argument);
        ++marker[1];
    }
    return text;
}

std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// ProductVersion of the U.S. English Unicode table, the one the generator stamps.
std::wstring ProductVersion()
{
    const std::wstring path = ModulePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::string buffer(size, '\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, buffer.data())) return {};
    void* value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(buffer.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value, &units) || units == 0)
        return {};
    std::wstring text(static_cast<const wchar_t*>(value), units);
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

struct Package {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    bool found = false;
};

Package EmbeddedPackage()
{
    Package package;
    HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(PackageResourceId), L"BIN");
    HGLOBAL loaded = found ? LoadResource(Self(), found) : nullptr;
    package.bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    package.found = package.bytes != nullptr;
    package.size = package.found ? SizeofResource(Self(), found) : 0;
    return package;
}

// The stamped name becomes a file in the chosen folder, so it must be one plain file name:
// no folder parts, no drive, nothing the file system would reinterpret.
bool IsPlainFileName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..") return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t c : name) {
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    }
    return true;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring JoinPath(std::wstring folder, const std::wstring& name)
{
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + name;
}

bool WriteAll(HANDLE file, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written != chunk) return false;
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

// Writes the package beside its final name first and renames it over, so an existing file of
// that name is replaced only by a complete copy.
bool WritePackage(const Package& package, const std::wstring& folder, const std::wstring& name)
{
    if (!package.found || !IsPlainFileName(name) || !IsFolder(folder)) return false;
    const std::wstring target = JoinPath(folder, name);
    const std::wstring partial = target + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteAll(file, package.bytes, package.size) && FlushFileBuffers(file);
    const bool closed = CloseHandle(file);
    if (written && closed && MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(partial.c_str());
    return false;
}

int Extract(const std::wstring& folder)
{
    return WritePackage(EmbeddedPackage(), folder, LoadText(StringPackageName)) ? ExitWritten : ExitFailed;
}

int Ask(const std::wstring& caption, const std::wstring& text, UINT buttons)
{
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof(box);
    box.hInstance = Self();
    box.lpszText = text.c_str();
    box.lpszCaption = caption.c_str();
    box.dwStyle = buttons | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(IconGroupInstaller);
    return MessageBoxIndirectW(&box);
}

std::wstring ChooseFolder(const std::wstring& title)
{
    BROWSEINFOW browse{};
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen) return {};
    std::wstring path(MAX_PATH, L'\0');
    const bool ok = SHGetPathFromIDListW(chosen, path.data());
    CoTaskMemFree(chosen);
    if (!ok) return {};
    path.resize(wcsnlen(path.c_str(), path.size()));
    return path;
}

int RunInteractive()
{
    const std::wstring displayName = LoadText(StringDisplayName);
    const std::wstring packageName = LoadText(StringPackageName);
    const Package package = EmbeddedPackage();
    if (!package.found || !IsPlainFileName(packageName)) {
        Ask(displayName, LoadText(TextNoPackage), MB_OK);
        return ExitFailed;
    }
    const std::wstring question = Fill(LoadText(TextInstallQuestion), {displayName, ProductVersion(), packageName});
    if (Ask(displayName, question, MB_OKCANCEL) != IDOK) return ExitCancelled;

    OleInitialize(nullptr);  // the folder browser's new style needs OLE on this thread
    const std::wstring folder = ChooseFolder(Fill(LoadText(TextChooseFolder), {displayName}));
    if (folder.empty()) return ExitCancelled;
    if (!WritePackage(package, folder, packageName)) {
        Ask(displayName, Fill(LoadText(TextWriteFailed), {packageName, folder}), MB_OK);
        return ExitFailed;
    }
    Ask(displayName, Fill(LoadText(TextWritten), {packageName, folder}), MB_OK);
    return ExitWritten;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return ExitFailed;
    int result = ExitFailed;
    if (count <= 1) {
        result = RunInteractive();
    } else if (count == 3 && CompareStringOrdinal(arguments[1], -1, L"/extract", -1, TRUE) == CSTR_EQUAL) {
        result = Extract(arguments[2]);
    }
    LocalFree(arguments);
    return result;
}
