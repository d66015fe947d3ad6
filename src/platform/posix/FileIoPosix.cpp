// POSIX file access by offset.
#include "platform/FileIo.h"
#include "platform/Utf.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t length, off_t* offset)
{
    while (length > 0) {
        const ssize_t done = offset ? pwrite(fd, bytes, length, *offset) : write(fd, bytes, length);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        length -= static_cast<std::size_t>(done);
        if (offset) *offset += done;
    }
    return true;
}

} // namespace

bool InputFile::Open(const std::u16string& path)
{
    Close();
    if (path.empty()) return false;
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    handle = fd;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void InputFile::Close()
{
    if (handle != InvalidHandle) close(Fd(handle));
    handle = InvalidHandle;
    size = 0;
}

bool InputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
{
    if (handle == InvalidHandle || offset > size || length > size - offset) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t done = pread(Fd(handle), out, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        out += done;
        offset += static_cast<std::uint64_t>(done);
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

bool OutputFile::Create(const std::u16string& path)
{
    Close();
    failed = false;
    if (path.empty()) return false;
    const int fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle = fd;
    return true;
}

bool OutputFile::Write(const void* bytes, std::size_t length)
{
    if (handle == InvalidHandle || failed) return false;
    if (!WriteAll(Fd(handle), static_cast<const std::uint8_t*>(bytes), length, nullptr)) failed = true;
    return !failed;
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* bytes, std::size_t length)
{
    if (handle == InvalidHandle || failed) return false;
    off_t at = static_cast<off_t>(offset);
    if (!WriteAll(Fd(handle), static_cast<const std::uint8_t*>(bytes), length, &at)) failed = true;
    return !failed;
}

bool OutputFile::Close()
{
    if (handle == InvalidHandle) return !failed;
    if (fsync(Fd(handle)) != 0) failed = true;
    if (close(Fd(handle)) != 0) failed = true;
    handle = InvalidHandle;
    return !failed;
}

bool CopyPermissions(const std::u16string& from, const std::u16string& to)
{
    struct stat info;
    if (stat(ToUtf8(from).c_str(), &info) != 0) return false;
    return chmod(ToUtf8(to).c_str(), info.st_mode & 07777) == 0;
}

} // namespace platform
