// POSIX file access by offset.
#include "platform/FileIo.h"
#include "platform/FailureCause.h"
#include "platform/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

using text::TextId;

namespace platform {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// The process's umask, read without changing it (umask(2) can only set it, and other threads create
// files meanwhile); the usual 022 where the kernel does not tell.
mode_t CurrentUmask()
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 022;
    char buffer[4096];
    std::size_t length = 0;
    ssize_t got = 0;
    while (length < sizeof buffer - 1 && (got = read(fd, buffer + length, sizeof buffer - 1 - length)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    close(fd);
    buffer[length] = '\0';
    const char* line = std::strstr(buffer, "\nUmask:");
    if (!line) return 022;
    return static_cast<mode_t>(std::strtoul(line + 7, nullptr, 8) & 0777);
}

// How far the written bytes of a file to be synced may run ahead of the disk.
constexpr std::uint64_t WritebackChunk = 8u << 20;

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t length, off_t* offset)
{
    while (length > 0) {
        const ssize_t done = offset ? pwrite(fd, bytes, length, *offset) : write(fd, bytes, length);
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = ENOSPC;   // a regular file takes no bytes only when its disk is full
        if (done <= 0) return false;
        bytes += done;
        length -= static_cast<std::size_t>(done);
        if (offset) *offset += done;
    }
    return true;
}

// copy_file_range fails like this where the kernel or the file systems cannot copy between the two
// files (another file system, an old kernel, a special file); sendfile still keeps the bytes in the
// kernel across file systems, and where it fails too they go through memory.
bool KernelCannotCopy(int error) { return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP; }

// Where a copy broke off: reading the source (0 bytes left: it got shorter) or writing the copy.
struct CopyBreak {
    bool inSource = false;
    int error = 0;
};

enum class CopyWay { CopyFileRange, SendFile, Memory };

// Appends `length` bytes of `in` from `offset` at the current position of `out`. `way` starts at
// the best way and falls back for good, so pieces of one copy do not retry a way that failed.
bool CopyRange(int in, std::uint64_t offset, int out, std::uint64_t length, CopyWay& way, CopyBreak& broke)
{
    std::vector<std::uint8_t> buffer;
    while (length > 0) {
        if (way != CopyWay::Memory) {
            auto from = static_cast<off64_t>(offset);
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30));
            const ssize_t done = way == CopyWay::CopyFileRange ? copy_file_range(in, &from, out, nullptr, piece, 0)
                                                               : sendfile(out, in, &from, piece);
            if (done > 0) {
                offset += static_cast<std::uint64_t>(done);
                length -= static_cast<std::uint64_t>(done);
                continue;
            }
            if (done < 0 && errno == EINTR) continue;
            if (done == 0) {   // the source ended early
                broke = {true, 0};
                return false;
            }
            // Which of the two files failed is not told; the copy names the written one.
            if (!KernelCannotCopy(errno)) {
                broke = {false, errno};
                return false;
            }
            way = way == CopyWay::CopyFileRange ? CopyWay::SendFile : CopyWay::Memory;
            continue;
        }
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)));
        const ssize_t got = pread(in, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            broke = {true, got < 0 ? errno : 0};
            return false;
        }
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got), nullptr)) {
            broke = {false, errno};
            return false;
        }
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

bool InputFile::Open(const std::u16string& name)
{
    Close();
    cause.reset();
    if (name.empty()) {
        cause = SystemFailure(name, ENOENT);
        return false;
    }
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer, a device may wait too.
    const int fd = open(PathToNative(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        cause = SystemFailure(name, errno);
        return false;
    }
    struct stat info;
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        if (!known) cause = SystemFailure(name, errno);
        else if (S_ISDIR(info.st_mode)) cause = SystemFailure(name, EISDIR);
        else cause = TextFailure(name, TextId::NotRegularFileReason);
        close(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle = fd;
    size = static_cast<std::uint64_t>(info.st_size);
    path = name;
    return true;
}

void InputFile::Close()
{
    if (handle != InvalidHandle) close(Fd(handle));
    handle = InvalidHandle;
    size = 0;
    path.clear();
}

bool InputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
{
    if (handle == InvalidHandle || offset > size || length > size - offset) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t done = pread(Fd(handle), out, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) cause = SystemFailure(path, errno);
        if (done == 0) cause = TextFailure(path, TextId::FileShrankReason);
        if (done <= 0) return false;
        out += done;
        offset += static_cast<std::uint64_t>(done);
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

bool OutputFile::Create(const std::u16string& name, Durability how)
{
    Begin(name, how);
    if (name.empty()) return false;
    const int fd = open(PathToNative(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        cause = SystemFailure(name, errno);
        return false;
    }
    handle = fd;
    return true;
}

bool OutputFile::CreateUnnamed(const std::u16string& folder, Durability how)
{
    Begin(folder, how);
    // No failure is recorded: a file system without unnamed files is no failure, a named file follows.
    const int fd = open(folder.empty() ? "." : PathToNative(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle = fd;
    return true;
}

bool OutputFile::Commit(const std::u16string& name)
{
    if (handle == InvalidHandle || failed) return false;
    if (durability == Durability::Synced && !synced) {
        if (fsync(Fd(handle)) != 0) {
            cause = SystemFailure(path, errno);
            return !(failed = true);
        }
        synced = true;
    }
    // Through /proc, since linking the descriptor itself (AT_EMPTY_PATH) needs a privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(Fd(handle));
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, PathToNative(name).c_str(), AT_SYMLINK_FOLLOW) != 0) {
        cause = SystemFailure(name, errno);
        return false;
    }
    path = name;
    return true;
}

bool OutputFile::SetPermissions(std::uint32_t mode)
{
    if (handle == InvalidHandle || failed) return false;
    if (fchmod(Fd(handle), static_cast<mode_t>(mode & 07777)) == 0) return true;
    cause = SystemFailure(path, errno);
    return !(failed = true);
}

void OutputFile::Appended(std::uint64_t length)
{
    // A file that will be synced is written back as it grows, so that the disk works while we do
    // and the sync at the end only waits for the last piece.
    written += length;
    if (durability != Durability::Scratch && written - writtenBack >= WritebackChunk) {
        sync_file_range(Fd(handle), static_cast<off64_t>(writtenBack), static_cast<off64_t>(written - writtenBack),
                        SYNC_FILE_RANGE_WRITE);
        writtenBack = written;
    }
}

bool OutputFile::Write(const void* bytes, std::size_t length)
{
    if (handle == InvalidHandle || failed) return false;
    if (!WriteAll(Fd(handle), static_cast<const std::uint8_t*>(bytes), length, nullptr)) {
        cause = SystemFailure(path, errno);
        failed = true;
    } else {
        Appended(length);
    }
    return !failed;
}

bool OutputFile::CopyFrom(const InputFile& source, std::uint64_t offset, std::uint64_t length)
{
    if (handle == InvalidHandle || failed) return false;
    if (source.handle == InputFile::InvalidHandle || offset > source.size || length > source.size - offset) {
        failed = true;
        return false;
    }
    // In pieces, so that writeback can start between them.
    CopyWay way = CopyWay::CopyFileRange;
    while (length > 0 && !failed) {
        const std::uint64_t piece = std::min<std::uint64_t>(length, WritebackChunk);
        CopyBreak broke;
        if (!CopyRange(Fd(source.handle), offset, Fd(handle), piece, way, broke)) {
            if (broke.inSource && broke.error == 0) cause = TextFailure(source.path, TextId::FileShrankReason);
            else if (broke.inSource) cause = SystemFailure(source.path, broke.error);
            else cause = SystemFailure(path, broke.error);
            failed = true;
        } else {
            Appended(piece);
        }
        offset += piece;
        length -= piece;
    }
    return !failed;
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* bytes, std::size_t length)
{
    if (handle == InvalidHandle || failed) return false;
    off_t at = static_cast<off_t>(offset);
    if (!WriteAll(Fd(handle), static_cast<const std::uint8_t*>(bytes), length, &at)) {
        cause = SystemFailure(path, errno);
        failed = true;
    }
    return !failed;
}

bool OutputFile::Close()
{
    if (handle == InvalidHandle) return !failed;
    // A full or failing disk may only show here, when the written bytes reach it.
    if (durability == Durability::Synced && !synced && fsync(Fd(handle)) != 0) {
        cause = SystemFailure(path, errno);
        failed = true;
    }
    if (close(Fd(handle)) != 0) {
        cause = SystemFailure(path, errno);
        failed = true;
    }
    handle = InvalidHandle;
    return !failed;
}

bool SyncFile(const std::u16string& path)
{
    // Linux flushes through a descriptor opened for reading too, so a read-only file can be synced.
    const int fd = open(PathToNative(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

namespace {

long ModeReplacing(const struct stat& info)
{
    if (!S_ISREG(info.st_mode)) return -1;
    // Never set-user or set-group id: our file would run with our rights.
    if (info.st_uid == geteuid()) return static_cast<long>(info.st_mode & 0777);
    return static_cast<long>(0666 & ~CurrentUmask() & ~(S_IWGRP | S_IWOTH));
}

} // namespace

long ReplacementMode(const std::u16string& existing)
{
    struct stat info;
    return lstat(PathToNative(existing).c_str(), &info) == 0 ? ModeReplacing(info) : -1;
}

bool CopyPermissions(const std::u16string& from, const std::u16string& to)
{
    struct stat info;
    if (stat(PathToNative(from).c_str(), &info) != 0) return false;
    const long mode = ModeReplacing(info);
    return mode < 0 || chmod(PathToNative(to).c_str(), static_cast<mode_t>(mode)) == 0;
}

std::u16string LinkedFile(const std::u16string& path)
{
    const std::string native = PathToNative(path);
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = realpath(native.c_str(), nullptr);
    if (!resolved) return path;
    const std::u16string target = PathFromNative(resolved);
    std::free(resolved);
    return target;
}

bool FolderRefusesNewFiles(const std::u16string& folder)
{
    const std::string native = PathToNative(folder.empty() ? u"." : folder);
    if (access(native.c_str(), W_OK) == 0) return false;
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

} // namespace platform
