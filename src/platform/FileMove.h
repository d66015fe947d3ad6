// Handing a finished file over to its final name without copying its bytes again.
#pragma once

#include <string>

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
// False, with `to` as it was, when any step fails.
bool CopyIntoPlace(const std::u16string& from, const std::u16string& to);

// Both paths name one existing file, however differently they are spelled.
bool IsSameFile(const std::u16string& first, const std::u16string& second);

} // namespace platform
