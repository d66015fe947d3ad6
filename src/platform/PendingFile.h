// A half-done file outside the run's temporary folder, noted there so that a crash does not leave it.
#pragma once

#include <string>

namespace platform {

// Names a file outside the run's temporary folder that a crash from now on would leave behind
// half-done, so that the sweep of a dead run (SweepDeadTempFolders) removes it too; one at a time.
void NotePendingFile(const std::u16string& path);
void ClearPendingFile();

} // namespace platform
