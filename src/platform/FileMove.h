// Handing a finished file over to its final name without copying its bytes again.
#pragma once

#include <string>

#include "platform/FailureCause.h"
#include "platform/FileIo.h"

namespace platform {

// Renames `from` over `to` when the host can do so in one step, which needs both on one file
// system, with the bytes of `from` on the disk first and the permission bits of `to` when a file is
// replaced; false, with both files as they were, when the caller must copy instead.
// Windows: always false, since a moved file would keep the temporary folder's access rights
// where a copy takes those of the target folder.
bool MoveOverIfSameVolume(const std::u16string& from, const std::u16string& to);

// MoveOverIfSameVolume can move files from the one folder into the other (POSIX: one file system).
bool MovesWithinVolume(const std::u16string& fromFolder, const std::u16string& toFolder);

// Copies `from` to `to` so that `to` is only ever the file it was or the complete copy: the copy gets
// its name only when it is complete (Linux: unnamed until then where the file system allows), is on
// the disk before it replaces a file, and takes the permission bits of the file it replaces (POSIX).
// False, with `to` as it was and `cause` (when given) set where it is known, when any step fails.
bool CopyIntoPlace(const std::u16string& from, const std::u16string& to, MaybeCause* cause = nullptr);

// How to write `privateCopy`, our own file that is to become `finalPath` once complete: when it will
// be moved over an existing file its bytes go to the disk as they are written, so the sync before the
// move has little left to do; else nothing waits for the disk, as the copy is copied again or
// replaces nothing a crash could lose.
Durability PrivateCopyDurability(const std::u16string& privateCopy, const std::u16string& finalPath);

// Renames `from`, the new version of `to` written with `durability`, over `to`: a synced file replaces
// one of the user's atomically; a private copy is renamed so that the file system does not write it
// to the disk on the way (RenameOverScratch). False, with `to` as it was, when it cannot.
bool RenameNewVersion(const std::u16string& from, const std::u16string& to, Durability durability,
                      MaybeCause* cause = nullptr);

// Both paths name one existing file, however differently they are spelled.
bool IsSameFile(const std::u16string& first, const std::u16string& second);

} // namespace platform
