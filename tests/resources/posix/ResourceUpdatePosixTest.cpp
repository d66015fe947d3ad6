// POSIX specifics of an update cycle: the replaced file keeps its permission bits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/Utf.h"
#include "resources/ResourceUpdate.h"
#include "support/FileHelpers.h"
#include "support/FormatStatusPrint.h"
#include "support/PeBuilder.h"

using namespace resources;
using platform::ToUtf8;
using pe::FormatStatus;
using pe::ResourceData;
using pe::ResourceKey;
using pe::ResourceTree;

// Builds a small PE file with one resource, then runs a full update on it under each mode and
// reads the mode back from the path after End.
TEST(ResourceUpdatePosix, CommitKeepsThePermissionBits)
{
    ResourceTree tree;
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(33), 1033, ResourceData::FromBytes({0, 0}));
    const std::u16string path = testfiles::NewFolder(u"mode") + u"/installer.exe";
    testfiles::Write(path, testpe::ToString(testpe::Build(testpe::WithResources(tree))));
    // The second pass updates the file the first one left. Two different modes mean that a fixed
    // mode given to the result cannot pass both.
    for (mode_t mode : {mode_t(0755), mode_t(0600)}) {
        ASSERT_EQ(chmod(ToUtf8(path).c_str(), mode), 0);
        ResourceUpdate update;
        ASSERT_EQ(update.Begin(path), FormatStatus::Ok);
        ASSERT_TRUE(update.Update(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, {1, 2, 3}));
        ASSERT_EQ(update.End(false), FormatStatus::Ok);
        struct stat info;
        ASSERT_EQ(stat(ToUtf8(path).c_str(), &info), 0);
        // st_mode also holds the file type, so a regular file reads 0100755 and the mask leaves
        // 0755.
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}
