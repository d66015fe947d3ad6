// A source whose small reads are served from a cached window of another source.
#include "pe/WindowedSource.h"

#include <algorithm>

namespace pe {

// Sends big reads straight to the inner source and copies small ones out of the window, first
// reloading it from the requested offset when they are not wholly inside.
bool WindowedSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    const std::uint64_t size = inner.Size();
    if (offset > size || out.size() > size - offset) return false;
    if (out.size() > WindowSize) return inner.ReadAt(offset, out);
    if (offset < windowAt || offset - windowAt > window.size() || out.size() > window.size() - (offset - windowAt)) {
        window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(WindowSize, size - offset)));
        windowAt = offset;
        if (!inner.ReadAt(offset, window)) {
            // A failed load may leave partial bytes, so none are kept; the shorter read can still
            // succeed.
            window.clear();
            return inner.ReadAt(offset, out);
        }
    }
    std::copy_n(window.begin() + static_cast<std::ptrdiff_t>(offset - windowAt), out.size(), out.begin());
    return true;
}

} // namespace pe
