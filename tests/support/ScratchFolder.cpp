// Scratch folders under the program's temporary folder.
#include "support/ScratchFolder.h"

#include "platform/FileBytes.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

ScratchFolder::ScratchFolder()
{
    static int serial = 0;
    const std::u16string base = platform::TempFolder();
    for (int attempt = 0; attempt < 1000 && path.empty(); ++attempt) {
        const std::u16string candidate = base + u"scratch" + FromUtf8(std::to_string(++serial));
        if (platform::CreateFolder(candidate)) path = candidate;
    }
    EXPECT_FALSE(path.empty()) << "no scratch folder under " << ToUtf8(base);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

std::u16string ScratchFolder::File(const std::u16string& name) const { return platform::JoinPath(path, name); }

std::u16string ScratchFolder::Write(const std::u16string& name, const std::string& bytes) const
{
    const std::u16string file = File(name);
    EXPECT_TRUE(platform::WriteFileBytes(file, bytes)) << ToUtf8(file);
    return file;
}

std::string ScratchFolder::Read(const std::u16string& file)
{
    std::string bytes;
    return platform::ReadFileBytes(file, bytes) ? bytes : "<unreadable>";
}
