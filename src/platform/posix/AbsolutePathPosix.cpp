// POSIX: the working folder put before a relative path; nothing is looked up, so links and ".."
// keep the meaning they had for the run that used the path.
#include "platform/AbsolutePath.h"
#include "platform/Utf.h"

#include <memory>
#include <unistd.h>

namespace platform {

std::u16string AbsolutePath(const std::u16string& path)
{
    if (path.empty() || path[0] == u'/') return path;
    std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
    if (!folder) return path;
    std::u16string relative = path;
    while (relative.size() >= 2 && relative[0] == u'.' && relative[1] == u'/') {
        relative.erase(0, 2);
        while (!relative.empty() && relative[0] == u'/') relative.erase(0, 1);
    }
    std::u16string base = PathFromNative(folder.get());
    if (relative.empty() || relative == u".") return base;
    if (base.back() != u'/') base += u'/';
    return base + relative;
}

} // namespace platform
