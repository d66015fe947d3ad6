// Opening a file of our own for writing without writing through anything planted in its place.
#pragma once

#include <string>

namespace platform {

// Opens (creating when missing) the file at `path` for writing, not truncated. The folder is opened
// without following a link in its last component and the file is opened relative to it, also
// without following a link. Refused (-1): a file that is not regular or has another name (a hard
// link), since writing it would change a file we do not own. Never blocks on a FIFO.
int OpenOwnedFile(const std::u16string& path);

} // namespace platform
