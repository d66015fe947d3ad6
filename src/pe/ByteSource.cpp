// Reading bytes that are already in memory.
#include "pe/ByteSource.h"

#include <algorithm>

#include "platform/FileIo.h"

namespace pe {

bool MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    // The subtraction cannot wrap once the offset is known to be within the data.
    if (offset > bytes.size() || out.size() > bytes.size() - offset) return false;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

std::uint64_t FileSource::Size() const
{
    return file.Size();
}

bool FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    // An empty request succeeds without touching the file, whatever the offset.
    return out.empty() || file.ReadAt(offset, out.data(), out.size());
}

} // namespace pe
