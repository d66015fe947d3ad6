// Windows file access by offset.
#include "platform/FileIo.h"
#include "platform/FailureCause.h"
#include "platform/Utf.h"

#include <windows.h>

#include <algorithm>
#include <vector>

using text::TextId;

namespace platform {

namespace {

// Reads and writes files through handles stored as integers. InputFile opens an existing file,
// notes its size at that moment and serves reads at explicit offsets. OutputFile creates a file,
// appends to it and can patch earlier bytes. A failed write sets a flag that makes later writes
// refuse, so once Create has succeeded the result of Close covers the whole output.
HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool SeekTo(HANDLE file, std::uint64_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

bool WriteAll(HANDLE file, const std::uint8_t* bytes, std::size_t length)
{
    while (length > 0) {
        // WriteFile takes a 32-bit length, so a larger buffer goes out in pieces of at most 1 GiB.
        const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD done = 0;
        if (!WriteFile(file, bytes, chunk, &done, nullptr) || done == 0) return false;
        bytes += done;
        length -= done;
    }
    return true;
}

} // namespace

bool InputFile::Open(const std::u16string& name)
{
    Close();
    cause.reset();
    if (name.empty()) {
        cause = SystemFailure(name, ERROR_FILE_NOT_FOUND);
        return false;
    }
    // Delete sharing lets an update rename its new file over a target that a reader still holds.
    HANDLE file = CreateFileW(ToWide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cause = SystemFailure(name, static_cast<int>(GetLastError()));
        return false;
    }
    // A pipe or a device is never read: it could block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        cause = TextFailure(name, TextId::NotRegularFileReason);
        CloseHandle(file);
        return false;
    }
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length)) {
        // The error is taken before CloseHandle, which may change it.
        cause = SystemFailure(name, static_cast<int>(GetLastError()));
        CloseHandle(file);
        return false;
    }
    // The members are set only after the checks have passed, so a failed Open leaves the object
    // closed, with size 0 and the reason in cause.
    handle = reinterpret_cast<std::intptr_t>(file);
    size = static_cast<std::uint64_t>(length.QuadPart);
    path = name;
    return true;
}

void InputFile::Close()
{
    // cause is not touched here, so it can still be read after closing.
    if (handle != InvalidHandle) CloseHandle(H(handle));
    handle = InvalidHandle;
    size = 0;
    path.clear();
}

bool InputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
{
    // Comparing with size - offset avoids an overflow of offset + length. With size 100 and offset
    // 90, a length of 10 passes and 11 is refused.
    if (handle == InvalidHandle || offset > size || length > size - offset) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        // The offset travels with the request, split into 32-bit halves, so the read does not
        // depend on the file pointer. Offset 0x100000010 gives OffsetHigh 1 and Offset 0x10.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        if (!ReadFile(H(handle), out, chunk, &done, &at) || done == 0) {
            // The range was checked against the size noted by Open, so meeting the end here means
            // the file has become shorter since.
            if (done == 0 && GetLastError() == ERROR_HANDLE_EOF) cause = TextFailure(path, TextId::FileShrankReason);
            else cause = SystemFailure(path, static_cast<int>(GetLastError()));
            return false;
        }
        out += done;
        offset += done;
        length -= done;
    }
    return true;
}

bool OutputFile::Create(const std::u16string& name, Durability how)
{
    Begin(name, how);
    if (name.empty()) return false;
    // Nobody else can open the file until Close, and an existing file of that name is emptied.
    HANDLE file = CreateFileW(ToWide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cause = SystemFailure(name, static_cast<int>(GetLastError()));
        return false;
    }
    handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

// Always refused here, as is Commit, so a caller has to give the file its name through Create.
bool OutputFile::CreateUnnamed(const std::u16string&, Durability)
{
    return false;
}

bool OutputFile::Commit(const std::u16string&)
{
    return false;
}

bool OutputFile::SetPermissions(std::uint32_t)
{
    // Nothing is changed: the answer only tells whether the file is open and no write has failed.
    return handle != InvalidHandle && !failed;
}

bool OutputFile::Write(const void* bytes, std::size_t length)
{
    if (handle == InvalidHandle || failed) return false;
    if (!WriteAll(H(handle), static_cast<const std::uint8_t*>(bytes), length)) {
        cause = SystemFailure(path, static_cast<int>(GetLastError()));
        // The failure sticks, since bytes appended after a broken write would follow a gap or a
        // partial block.
        failed = true;
    }
    return !failed;
}

bool OutputFile::CopyFrom(const InputFile& source, std::uint64_t offset, std::uint64_t length)
{
    if (handle == InvalidHandle || failed) return false;
    // A range outside the source fails the output before a byte is copied.
    if (offset > source.Size() || length > source.Size() - offset) failed = true;
    std::vector<std::uint8_t> buffer;
    while (!failed && length > 0) {
        // The buffer shrinks for the last block: 1,500,000 bytes are copied as 1,048,576 and
        // 451,424.
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)));
        if (!source.ReadAt(offset, buffer.data(), buffer.size()) || !WriteAll(H(handle), buffer.data(), buffer.size()))
            failed = true;
        offset += buffer.size();
        length -= buffer.size();
    }
    return !failed;
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* bytes, std::size_t length)
{
    if (handle == InvalidHandle || failed) return false;
    LARGE_INTEGER here{}, zero{};
    // The position is saved and put back, so that the next Write goes on appending. After 500
    // bytes, patching 4 bytes at offset 16 leaves the pointer at 500 again.
    if (!SetFilePointerEx(H(handle), zero, &here, FILE_CURRENT) || !SeekTo(H(handle), offset) ||
        !WriteAll(H(handle), static_cast<const std::uint8_t*>(bytes), length) ||
        !SeekTo(H(handle), static_cast<std::uint64_t>(here.QuadPart)))
        failed = true;
    return !failed;
}

bool OutputFile::Close()
{
    // Closing again does no harm and repeats the verdict.
    if (handle == InvalidHandle) return !failed;
    // The flush needs the open handle, so it comes first; the handle is closed even when the flush
    // fails.
    if (durability == Durability::Synced && !FlushFileBuffers(H(handle))) failed = true;
    if (!CloseHandle(H(handle))) failed = true;
    handle = InvalidHandle;
    return !failed;
}

bool SyncFile(const std::u16string& path)
{
    // Flushing needs write access; the sharing lets it work while others have the file open.
    HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(file) != FALSE;
    return CloseHandle(file) != FALSE && flushed;
}

long ReplacementMode(const std::u16string&) { return -1; }

// Copies nothing and reports success, so a caller that checks the result goes on.
bool CopyPermissions(const std::u16string&, const std::u16string&) { return true; }

std::u16string LinkedFile(const std::u16string& path) { return path; }

bool FolderRefusesNewFiles(const std::u16string&) { return false; }

} // namespace platform
