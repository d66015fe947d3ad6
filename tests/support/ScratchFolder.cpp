// Scratch folders under the program's temporary folder.
#include "support/ScratchFolder.h"

#include "support/FileHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

// Ties a test's files to the life of one object: the constructor makes the folder, File and Write
// place files in it, and the destructor removes it.
ScratchFolder::ScratchFolder() : path(testfiles::NewFolder(u"scratch"))
{
    EXPECT_TRUE(platform::IsDirectory(path));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing a filesystem error, which
    // would end the program if it left a destructor.
    std::filesystem::remove_all(testfiles::Native(path), ignored);
}

std::u16string ScratchFolder::File(const std::u16string& name) const { return platform::JoinPath(path, name); }

std::u16string ScratchFolder::Write(const std::u16string& name, const std::string& bytes) const
{
    const std::u16string file = File(name);
    EXPECT_TRUE(testfiles::Write(file, bytes));
    return file;
}

std::string ScratchFolder::Read(const std::u16string& file)
{
    // The marker keeps a missing file apart from an empty one.
    if (!platform::PathExists(file)) return "<missing>";
    return testfiles::Read(file);
}

std::vector<std::u16string> ScratchFolder::Entries(const std::u16string& folder)
{
    std::vector<std::u16string> names;
    std::error_code error;
    // A folder that can't be opened gives no names. The order is unspecified, and subfolders are
    // listed but not entered.
    for (const auto& entry : std::filesystem::directory_iterator(testfiles::Native(folder), error))
        names.push_back(entry.path().filename().u16string());
    return names;
}
