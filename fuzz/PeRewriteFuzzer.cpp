// Parses an image from memory, reads every resource, rewrites it with one resource changed, and
// requires the result to read back with exactly the expected resources.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/file.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Utf.h"
#include "pe/ByteSource.h"
#include "pe/PeImage.h"
#include "pe/PeWriter.h"

namespace {

char scratchName[64];

std::u16string ScratchPath()
{
    // Memory-backed where possible: every run writes the rewritten image. The name's characters are
    // compared on the way, so they steer the mutations: one fixed name while no other process of
    // this fuzzer holds it, so that runs repeat; a unique one for parallel runs.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const int lock = open((std::string(folder) + "/pw-fuzz-pe_rewrite.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) {   // held until the process ends
        std::snprintf(scratchName, sizeof scratchName, "%s/pw-fuzz-pe_rewrite.exe", folder);
    } else {
        std::snprintf(scratchName, sizeof scratchName, "%s/pw-fuzz-XXXXXX.exe", folder);
        const int fd = mkstemps(scratchName, 4);
        if (fd < 0) std::abort();
        close(fd);
    }
    std::atexit([] { unlink(scratchName); });
    return FromUtf8(scratchName);
}

using Listing = std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>>;

bool List(const ResourceTree& tree, Listing& listing)
{
    bool ok = true;
    tree.ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language, const ResourceData& data) {
        std::vector<std::uint8_t> bytes;
        ok = ok && data.Read(bytes);
        listing.emplace_back(ToUpperUtf16(type.Describe() + u"/" + name.Describe()) + u"/" +
                                 FromUtf8(std::to_string(language) + "/" + std::to_string(data.codePage)),
                             std::move(bytes));
    });
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::u16string output = ScratchPath();
    PeImage image;
    ResourceTree tree;
    if (image.Open(std::make_shared<MemorySource>(std::span(data, size))) != FormatStatus::Ok ||
        image.ReadResources(tree) != FormatStatus::Ok)
        return 0;
    Listing before;
    if (!List(tree, before)) return 0;

    // As an update replaces a resource: its code page stays.
    const ResourceKey type = ResourceKey::Name(u"BIN"), name = ResourceKey::Id(300);
    const ResourceData* existing = tree.Find(type, name, 1033);
    const std::vector<std::uint8_t> written(size % 5000, 0x5A);
    tree.Put(type, name, 1033, ResourceData::FromBytes(written, existing ? existing->codePage : 0));
    if (WriteWithResources(image, tree, output, platform::Durability::Scratch) != FormatStatus::Ok)
        return 0;   // a layout we refuse to rewrite

    PeImage rewritten;
    ResourceTree after;
    if (rewritten.Open(output) != FormatStatus::Ok || rewritten.ReadResources(after) != FormatStatus::Ok)
        std::abort();   // we must read what we wrote
    Listing listed;
    if (!List(after, listed)) std::abort();
    const std::u16string changed = u"BIN/#300/1033/";
    std::size_t changedCount = 0;
    for (const auto& [key, bytes] : listed)
        if (key.rfind(changed, 0) == 0) {
            ++changedCount;
            if (bytes != written) std::abort();
        }
    if (changedCount != 1) std::abort();
    for (const auto& entry : before)
        if (entry.first.rfind(changed, 0) != 0) {
            bool found = false;
            for (const auto& other : listed) found = found || other == entry;
            if (!found) std::abort();   // an untouched resource changed or went missing
        }
    return 0;
}
