// Windows keeps the copy: the installer must carry the access rights of its target folder.
#include "platform/FileMove.h"

#include <windows.h>

#include "platform/FileIo.h"
#include "platform/PendingFile.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

namespace platform {

namespace {

bool FileIdentity(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access asked for: only the identity is read, whoever holds the file open.
    HANDLE file = CreateFileW(ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    return ok;
}

} // namespace

bool MoveOverIfSameVolume(const std::u16string&, const std::u16string&)
{
    return false;
}

bool MovesWithinVolume(const std::u16string&, const std::u16string&)
{
    return false;
}

Durability PrivateCopyDurability(const std::u16string&, const std::u16string&)
{
    // Nothing is moved into place here (MoveOverIfSameVolume), so the copy never waits for the disk.
    return Durability::Scratch;
}

bool RenameNewVersion(const std::u16string& from, const std::u16string& to, Durability, MaybeCause* cause)
{
    return RenameReplacing(from, to, cause);
}

bool CopyIntoPlace(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    // A sibling first, on the disk before it replaces an installer, so that a copy that breaks off
    // (a full disk) or a crash leaves an installer of that name as it was.
    const std::u16string partial = SiblingTempPath(to);
    const bool replaces = PathExists(to);
    NotePendingFile(partial);
    const bool ok = CopyFileReplacing(from, partial, cause) && (!replaces || SyncFile(partial)) &&
                    RenameReplacing(partial, to, cause);
    if (!ok) RemoveFile(partial);
    ClearPendingFile();
    return ok;
}

bool IsSameFile(const std::u16string& first, const std::u16string& second)
{
    BY_HANDLE_FILE_INFORMATION a, b;
    return FileIdentity(first, a) && FileIdentity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace platform
