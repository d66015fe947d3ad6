// Handing a finished file over to its final name without copying its bytes again.
#pragma once

#include <string>

namespace platform {

// Renames `from` over `to` when the host can do so in one step, which needs both on one file
// system, with the bytes of `from` on the disk first when a file is replaced; false, with both
// files as they were, when the caller must copy instead.
// Windows: always false, since a moved file would keep the temporary folder's access rights
// where a copy takes those of the target folder.
bool MoveOverIfSameVolume(const std::u16string& from, const std::u16string& to);

// Both paths name one existing file, however differently they are spelled.
bool IsSameFile(const std::u16string& first, const std::u16string& second);

} // namespace platform
