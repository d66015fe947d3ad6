// Binary file access by offset, for readers that must not load a whole file into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FailureCause.h"

namespace platform {

// Whether closing a written file waits until its bytes are on the disk. A file that is renamed over
// one of the user's files must be synced first, or a crash can leave an empty file under the old
// name; a scratch file in our own temporary folder, which is copied or synced again before it
// reaches the user, need not be. A staged file is a scratch file that is later synced and renamed
// into place: its bytes go to the disk while it is written, so that the sync has little left to do.
enum class Durability { Synced, Scratch, Staged };

class OutputFile;

// A file opened for reading, shared with other readers and writers (as the resource reader opens a target).
// Only a regular file opens; anything else (a folder, a FIFO, a device) fails at once without
// blocking. A failed open or read keeps its cause, until the next open.
class InputFile {
public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::u16string& path);
    void Close();
    bool IsOpen() const { return handle != InvalidHandle; }
    // The size when the file was opened.
    std::uint64_t Size() const { return size; }
    // Exactly `length` bytes at `offset`; false on any short read or a range past the end.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;
    const MaybeCause& Cause() const { return cause; }

private:
    friend class OutputFile;
    static constexpr std::intptr_t InvalidHandle = -1;
    std::intptr_t handle = InvalidHandle;
    std::uint64_t size = 0;
    std::u16string path;   // for the cause of a failed read
    mutable MaybeCause cause;   // a read is const to its readers
};

// A new file written front to back, with one way back to patch bytes already written.
// A failed create or write keeps its cause, until the next create.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates the file.
    bool Create(const std::u16string& path, Durability durability = Durability::Synced);
    // A file without a name in that folder, which a crash leaves nowhere (Linux: O_TMPFILE); false
    // where the host or the folder's file system has none.
    bool CreateUnnamed(const std::u16string& folder, Durability durability);
    // Waits for the disk as Close would, then gives an unnamed file the name `path`, which must be free.
    bool Commit(const std::u16string& path);
    // POSIX permission bits; true on Windows, where the folder's access rights apply.
    bool SetPermissions(std::uint32_t mode);
    bool Write(const void* bytes, std::size_t length);
    // Appends [offset, offset + length) of `source`, file to file where the host can (no pass through
    // this process's memory); false when the range is not all in the source or a write fails.
    bool CopyFrom(const InputFile& source, std::uint64_t offset, std::uint64_t length);
    bool WriteAt(std::uint64_t offset, const void* bytes, std::size_t length);
    // Closes, first waiting for the disk unless the file was created as scratch; false when any
    // write, the flush or the close failed.
    bool Close();
    bool IsOpen() const { return handle != InvalidHandle; }
    const MaybeCause& Cause() const { return cause; }

private:
    // Closes any earlier file and starts the state of a new one at `name`.
    void Begin(const std::u16string& name, Durability how)
    {
        Close();
        failed = synced = false;
        durability = how;
        written = writtenBack = 0;
        path = name;
        cause.reset();
    }
    void Appended(std::uint64_t length);

    static constexpr std::intptr_t InvalidHandle = -1;
    std::intptr_t handle = InvalidHandle;
    bool failed = false;
    bool synced = false;
    Durability durability = Durability::Synced;
    std::uint64_t written = 0;       // bytes appended so far
    std::uint64_t writtenBack = 0;   // of which writeback was started
    std::u16string path;
    MaybeCause cause;
};

// Waits until the bytes of an existing file are on the disk; false when it cannot be opened or flushed.
bool SyncFile(const std::u16string& path);

// Makes the entries of a folder (a file just renamed into it) durable where the host needs that
// done apart (POSIX); true where renames reach the disk with the entry itself (Windows).
bool SyncFolder(const std::u16string& path);

// The permission bits a file that replaces `existing` gets (POSIX): its own bits when we own it, else
// those of a new file, never with group or other write: a file someone else planted hands nothing
// over. -1 when there is nothing to set: no regular file there (a link, a folder), or Windows.
long ReplacementMode(const std::u16string& existing);

// Gives `to` the mode a replacement of `from` gets (ReplacementMode), so a file replaced by a
// rewritten copy keeps the bits the user gave it. Windows keeps nothing of the kind: true.
bool CopyPermissions(const std::u16string& from, const std::u16string& to);

// The file a symbolic link at `path` points to, so that a rewrite replaces that file and the link
// stays; `path` itself when it is no link or leads nowhere (and always on Windows).
std::u16string LinkedFile(const std::u16string& path);

// True when `folder` exists but takes no new file from us (a read-only mount, a folder we may not
// write), so a file in it can only be rewritten in place. False on Windows: nothing changes there.
bool FolderRefusesNewFiles(const std::u16string& folder);

} // namespace platform
