// Target folders that refuse writes or run out of space, made with mounts in a private namespace.
#include "../BuilderFixture.h"

#include <sched.h>
#include <sys/mount.h>

using namespace generator;
using platform::ToUtf8;
using pe::ResourceKey;

using namespace buildertest;

namespace {

// Mounts live in a namespace of this test process only, so the host never sees them.
bool EnterPrivateMountNamespace()
{
    static const bool entered = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return entered;
}

class MountedTarget {
public:
    explicit MountedTarget(std::string folder) : path(std::move(folder)) {}
    ~MountedTarget()
    {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    bool ReadOnlyBind()
    {
        mounted = mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return mounted && mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    bool SmallDisk(const char* size)
    {
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
        return mounted;
    }

private:
    std::string path;
    bool mounted = false;
};

} // namespace

TEST_F(BuilderTest, ReadOnlyTargetKeepsTheExistingInstaller)
{
    if (!EnterPrivateMountNamespace()) GTEST_SKIP() << "no private mount namespace here";
    const Bytes oldInstaller = RandomBytes(5000, 3);
    WriteBytes(installer, oldInstaller);
    MountedTarget target(ToUtf8(output));
    ASSERT_TRUE(target.ReadOnlyBind());

    const auto tempBefore = Listing(platform::TempFolder());
    BuildWarnings warnings;
    EXPECT_EQ(Run(Record(), "full", warnings).code, TargetWriteFailed);
    EXPECT_EQ(builder.targetFolder, output);
    EXPECT_EQ(ReadBytes(installer), oldInstaller);
    EXPECT_EQ(Listing(output), std::set<std::u16string>{u"demo.exe"});
    EXPECT_EQ(Listing(platform::TempFolder()), tempBefore);
}

TEST_F(BuilderTest, FullDiskKeepsTheExistingInstallerWhole)
{
    // The finished installer (template plus a 300,000-byte package) does not fit beside the old one,
    // so the copy breaks off half-way.
    if (!EnterPrivateMountNamespace()) GTEST_SKIP() << "no private mount namespace here";
    MountedTarget target(ToUtf8(output));
    ASSERT_TRUE(target.SmallDisk("256k"));
    const Bytes oldInstaller = RandomBytes(64 * 1024, 4);
    WriteBytes(installer, oldInstaller);
    ASSERT_EQ(ReadBytes(installer), oldInstaller);

    BuildWarnings warnings;
    EXPECT_EQ(Run(Record(), "full", warnings).code, TargetWriteFailed);
    EXPECT_EQ(ReadBytes(installer), oldInstaller);
    EXPECT_EQ(Listing(output), std::set<std::u16string>{u"demo.exe"}) << "partial copy left behind";

    // With room again the same build replaces it.
    fs::remove(PathOf(installer));
    packageBytes = RandomBytes(100000, 5);
    WriteBytes(package, packageBytes);
    EXPECT_EQ(Run(Record(), "full", warnings).code, BuildOk);
    EXPECT_EQ(ResourceBytes(installer, ResourceKey::Name(u"BIN"), 300, 1033), packageBytes);
}
