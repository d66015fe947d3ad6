// Windows host services: thin wrappers over the system functions.
#include "platform/Platform.h"
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "platform/Utf.h"
#include "platform/win/PrivateTemp.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

namespace platform {

namespace {

// Wraps system calls for paths, files, the instance marker, the command line and the end of the
// process, converting strings on the way in and out. StateFolder and SiblingTempPath build on
// RemoveFileSpec. Copying and renaming report a failure through the caller's cause as well as the
// result.
std::wstring W(const std::u16string& text) { return ToWide(text); }

} // namespace

std::u16string ExecutablePath()
{
    wchar_t buffer[520];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 520);
    // A length that fills the buffer means the name was cut; an empty path is returned instead.
    if (length == 0 || length >= 520) return {};
    return FromWide(std::wstring(buffer, length));
}

std::u16string RemoveFileSpec(const std::u16string& path)
{
    std::wstring copy = W(path);
    copy.push_back(L'\0');
    // The call shortens the string in place, so it works on a copy. Reading it back through
    // c_str() stops at the new end and drops the old tail.
    PathRemoveFileSpecW(copy.data());
    return FromWide(std::wstring(copy.c_str()));
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    return folder + PathSeparator + name;
}

bool PathExists(const std::u16string& path)
{
    return !path.empty() && PathFileExistsW(W(path).c_str()) != FALSE;
}

bool IsDirectory(const std::u16string& path)
{
    return !path.empty() && PathIsDirectoryW(W(path).c_str()) != FALSE;
}

bool FileSize(const std::u16string& path, std::uint64_t& size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(W(path).c_str(), GetFileExInfoStandard, &data)) return false;
    // The size comes in 32-bit halves: high 1 and low 5 make 4,294,967,301.
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool CreateFolder(const std::u16string& path)
{
    return !path.empty() && CreateDirectoryW(W(path).c_str(), nullptr) != FALSE;
}

std::u16string TempFolder(MaybeCause*)
{
    return PrivateTempFolder();
}

bool CopyFileReplacing(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    {
        // Only a file on a disk is copied; the open tells why anything else is not.
        InputFile source;
        // The block around source closes it again before CopyFileW opens the file itself.
        if (!source.Open(from)) {
            Tell(cause, source.Cause());
            return false;
        }
    }
    if (CopyFileW(W(from).c_str(), W(to).c_str(), FALSE) != FALSE) return true;
    Tell(cause, SystemFailure(to, static_cast<int>(GetLastError())));
    return false;
}

bool RenameReplacing(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    // Without MOVEFILE_COPY_ALLOWED, a move of a file to another volume fails instead of becoming
    // a copy.
    if (MoveFileExW(W(from).c_str(), W(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE)
        return true;
    Tell(cause, SystemFailure(to, static_cast<int>(GetLastError())));
    return false;
}

bool RenameOverScratch(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    return RenameReplacing(from, to, cause);
}

bool RemoveFile(const std::u16string& path)
{
    return DeleteFileW(W(path).c_str()) != FALSE;
}

std::u16string SiblingTempPath(const std::u16string& path)
{
    const std::u16string folder = RemoveFileSpec(path);
    // Skips the folder and its separator: in C:\out\setup.exe the folder has 6 characters, so the
    // name starts at index 7.
    const std::u16string name = path.substr(folder.empty() ? 0 : folder.size() + 1);
    const DWORD stamp = GetCurrentProcessId() ^ GetTickCount();
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        // With stamp 5000 the first candidate for that path is C:\out\~setup.exe.5000.tmp, then
        // 5001 and so on. The name is only chosen, not reserved: no file is created here.
        const std::u16string candidate = (folder.empty() ? u"" : folder + u"\\") + u"~" + name + u"." +
                                         FromUtf8(std::to_string(stamp + attempt)) + u".tmp";
        if (!PathExists(candidate)) return candidate;
    }
    // Reached after 100 taken names; this last name is not checked.
    return path + u".tmp";
}

std::u16string StateFolder()
{
    return RemoveFileSpec(ExecutablePath());
}

MaybeCause StateFolderCause()
{
    return {};  // the program's folder, always there
}

InstanceHandle CreateInstanceMarker(const std::u16string& name, bool& alreadyExists)
{
    HANDLE handle = CreateMutexW(nullptr, FALSE, W(name).c_str());
    // CreateMutexW also succeeds when the name exists, and only the last error tells the cases
    // apart, so it must be read before another call changes it.
    alreadyExists = GetLastError() == ERROR_ALREADY_EXISTS;
    return reinterpret_cast<InstanceHandle>(handle);
}

void CloseInstanceMarker(InstanceHandle handle)
{
    if (handle) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::vector<std::u16string> Arguments()
{
    std::vector<std::u16string> arguments;
    int count = 0;
    LPWSTR* vector = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!vector) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(FromWide(vector[i] ? vector[i] : L""));
    // The pointers and their strings are one allocation, so one call frees them, after the loop
    // has converted them.
    LocalFree(vector);
    return arguments;
}

// Nothing to keep: Arguments reads the command line from the system.
void SetArguments(int, char**) {}

void EndProcess(int code)
{
    // Comes first because ExitProcess does not return.
    RemovePrivateTempFolder();
    ExitProcess(static_cast<UINT>(code));
}

} // namespace platform
