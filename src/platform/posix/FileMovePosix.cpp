// A rename(2) within one file system, else a copy that is named only once it is complete.
#include "platform/FileMove.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/FileIo.h"
#include "platform/PendingFile.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

namespace platform {

namespace {

std::u16string FolderOf(const std::u16string& path)
{
    const std::u16string folder = RemoveFileSpec(path);
    return folder.empty() ? u"." : folder;
}

} // namespace

bool MovesWithinVolume(const std::u16string& fromFolder, const std::u16string& toFolder)
{
    struct stat from, to;
    return stat(PathToNative(fromFolder).c_str(), &from) == 0 && stat(PathToNative(toFolder).c_str(), &to) == 0 &&
           from.st_dev == to.st_dev;
}

bool MoveOverIfSameVolume(const std::u16string& from, const std::u16string& to)
{
    // A file it replaces is only gone once the new bytes are on the disk, else a crash could leave
    // an empty file where the old one was. The sync waits for the rename to be possible at all.
    if (!MovesWithinVolume(FolderOf(from), FolderOf(to))) return false;
    struct stat existing;
    const bool replaces = lstat(PathToNative(to).c_str(), &existing) == 0;
    const long mode = replaces ? ReplacementMode(to) : -1;
    if (mode >= 0 && chmod(PathToNative(from).c_str(), static_cast<mode_t>(mode)) != 0) return false;
    return (!replaces || SyncFile(from)) && std::rename(PathToNative(from).c_str(), PathToNative(to).c_str()) == 0;
}

Durability PrivateCopyDurability(const std::u16string& privateCopy, const std::u16string& finalPath)
{
    const bool replaces = PathExists(finalPath);
    return replaces && MovesWithinVolume(FolderOf(privateCopy), FolderOf(finalPath)) ? Durability::Staged
                                                                                      : Durability::Scratch;
}

bool RenameNewVersion(const std::u16string& from, const std::u16string& to, Durability durability, MaybeCause* cause)
{
    return durability == Durability::Synced ? RenameReplacing(from, to, cause) : RenameOverScratch(from, to, cause);
}

bool CopyIntoPlace(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    InputFile in;
    if (!in.Open(from)) {
        Tell(cause, in.Cause());
        return false;
    }
    struct stat existing;
    const bool replaces = lstat(PathToNative(to).c_str(), &existing) == 0;
    const long mode = replaces ? ReplacementMode(to) : -1;
    // A new installer replaces nothing a crash could lose, so only a replacement waits for the disk.
    const Durability durability = replaces ? Durability::Synced : Durability::Scratch;
    const std::u16string partial = SiblingTempPath(to);

    OutputFile out;
    const bool unnamed = out.CreateUnnamed(FolderOf(to), durability);
    // While the copy has a name of its own, until it is renamed, a dead run's sweep removes it.
    if (!unnamed || replaces) NotePendingFile(partial);
    bool ok = (unnamed || out.Create(partial, durability)) && out.CopyFrom(in, 0, in.Size()) &&
              (mode < 0 || out.SetPermissions(static_cast<std::uint32_t>(mode)));
    if (unnamed && !replaces) {
        ok = ok && out.Commit(to);
        ClearPendingFile();
        ok = out.Close() && ok;
        if (!ok) Tell(cause, out.Cause());
        return ok;
    }
    ok = ok && (!unnamed || out.Commit(partial));
    ok = out.Close() && ok;
    if (!ok) Tell(cause, out.Cause());
    ok = ok && RenameReplacing(partial, to, cause);
    if (!ok) RemoveFile(partial);
    ClearPendingFile();
    return ok;
}

bool IsSameFile(const std::u16string& first, const std::u16string& second)
{
    struct stat a, b;
    return stat(PathToNative(first).c_str(), &a) == 0 && stat(PathToNative(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace platform
