// The host services the program needs, one implementation per host picked by the build.
// Windows calls the real system functions; POSIX stands in for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FailureCause.h"

namespace platform {

#ifdef _WIN32
inline constexpr char16_t PathSeparator = u'\\';
#else
inline constexpr char16_t PathSeparator = u'/';
#endif

// Full path of the running executable; empty when it cannot be had.
std::u16string ExecutablePath();

// The path without its last component and the separator before it; a separator right after
// a drive letter (Windows) or the root "/" (POSIX) stays. A path without separator gives "".
std::u16string RemoveFileSpec(const std::u16string& path);

// folder + separator + name.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

// The folder of the program's own state: GenSettings.xml, the "temp" folder with the logs and the
// single-instance lock. Windows: the program's folder. POSIX: the program's folder when this user may
// write to it (a build tree, a portable copy) and it is not an installed lib/packwright, else
// $XDG_STATE_HOME/packwright, by default
// ~/.local/state/packwright, made with mode 0700. Empty when there is none.
std::u16string StateFolder();
// Why StateFolder() is empty: the folder it would be and why that cannot be used; none when it can.
MaybeCause StateFolderCause();

// A file or a folder exists at the path.
bool PathExists(const std::u16string& path);
// A folder exists at the path.
bool IsDirectory(const std::u16string& path);
// The size of what is at the path (following links); false when nothing can be looked at there.
bool FileSize(const std::u16string& path, std::uint64_t& size);
// Creates one folder; false when it cannot be created (also when something exists there).
bool CreateFolder(const std::u16string& path);

// The folder for temporary copies, ending in a separator; empty, with `cause` where one is known,
// when none can be had.
// POSIX: a private folder (mode 0700) made once per process under TMPDIR or /tmp, beside a lock file
// that the process holds while it lives; both are removed at exit.
// Windows: the same in the user's temporary folder, whose long form it starts with.
std::u16string TempFolder(MaybeCause* cause = nullptr);
// Removes the temporary folders of this user's runs that are gone (killed, crashed), with what they
// left half-written elsewhere; a folder whose run lives is left alone, however old.
void SweepDeadTempFolders();

// The operations below that can fail set `cause` (when given) to why, where the host tells it.

// Copies a file, replacing an existing target.
bool CopyFileReplacing(const std::u16string& from, const std::u16string& to, MaybeCause* cause = nullptr);
// Renames a file over an existing one, atomically where the host can.
bool RenameReplacing(const std::u16string& from, const std::u16string& to, MaybeCause* cause = nullptr);
// The same for a scratch file `to` that need not survive a crash: POSIX moves it aside first and
// deletes it after, because a rename over an existing file makes ext4 and btrfs write the new file
// to the disk at once. False, with `to` as it was, when `from` cannot take its place.
bool RenameOverScratch(const std::u16string& from, const std::u16string& to, MaybeCause* cause = nullptr);
// Deletes a file.
bool RemoveFile(const std::u16string& path);

// A name no other file in that folder has, for writing a sibling before renaming it over `path`.
std::u16string SiblingTempPath(const std::u16string& path);

// Handle of the single-instance marker; 0 is no handle.
using InstanceHandle = std::intptr_t;
// Creates or opens the marker of that name. `alreadyExists` tells that another process holds it.
// POSIX: an exclusive lock on the file NAME.lock in the state folder (NAME is the part after the last
// backslash), which the kernel drops when the holder dies. It binds only the runs that share that
// folder; a lock file that is not this user's own is never waited for (0, and `alreadyExists` false).
InstanceHandle CreateInstanceMarker(const std::u16string& name, bool& alreadyExists);
void CloseInstanceMarker(InstanceHandle handle);

// The process's arguments, program name first (POSIX: as stored by SetArguments).
std::vector<std::u16string> Arguments();
void SetArguments(int argc, char** argv);

// Ends the process at once with that exit code.
[[noreturn]] void EndProcess(int code);

} // namespace platform
