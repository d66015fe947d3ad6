// Parses an image, reads every resource, rewrites it with one resource changed, and requires the
// result to read back with exactly the expected resources.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Utf.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceUpdate.h"

namespace {

char scratchName[64];

std::u16string ScratchPath()
{
    // Memory-backed where possible: every run writes and syncs a file. The name's characters are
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

bool WriteFile(const std::u16string& path, const std::uint8_t* data, std::size_t size)
{
    platform::OutputFile out;
    return out.Create(path) && out.Write(data, size) && out.Close();
}

using Listing = std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>>;

bool List(const std::u16string& path, Listing& listing)
{
    ResourceImage image;
    if (image.Load(path) != 0) return false;
    bool ok = true;
    image.Tree().ForEach([&](const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                             const ResourceData& data) {
        std::vector<std::uint8_t> bytes;
        ok = ok && image.ReadBytes(data, bytes);
        listing.emplace_back(ToUpperUtf16(type.Describe() + u"/" + name.Describe()) + u"/" +
                                 FromUtf8(std::to_string(language) + "/" + std::to_string(data.codePage)),
                             std::move(bytes));
    });
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::u16string path = ScratchPath();
    if (!WriteFile(path, data, size)) return 0;
    Listing before;
    if (!List(path, before)) return 0;

    ResourceUpdate update;
    if (!update.Begin(path)) std::abort();   // what reads must also begin an update
    update.Update(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, std::vector<std::uint8_t>(size % 5000, 0x5A));
    if (!update.End(false)) return 0;        // a layout we refuse to rewrite

    Listing after;
    if (!List(path, after)) std::abort();    // we must read what we wrote
    const std::u16string changed = u"BIN/#300/1033/";
    std::size_t changedCount = 0;
    for (const auto& [key, bytes] : after)
        if (key.rfind(changed, 0) == 0) {
            ++changedCount;
            if (bytes != std::vector<std::uint8_t>(size % 5000, 0x5A)) std::abort();
        }
    if (changedCount != 1) std::abort();
    for (const auto& entry : before)
        if (entry.first.rfind(changed, 0) != 0) {
            bool found = false;
            for (const auto& other : after) found = found || other == entry;
            if (!found) std::abort();   // an untouched resource changed or went missing
        }
    return 0;
}
