// stamp_bench TEMPLATE ICON WORKDIR [MIB...]: for each package size, the wall time of stamping a
// template as the build pipeline does (24 update cycles, the package last) as a ratio to a plain
// copy of the package measured in the same run, and the peak memory of each, measured in a child
// process of its own. stamp_bench --builder ...: one whole build (BuilderRun.h).
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuilderRun.h"
#include "platform/Platform.h"
#include "platform/Utf.h"
#include "resources/StamperHandle.h"

namespace {

constexpr int Repeats = 3;
constexpr std::uint16_t Languages[] = {1033, 1031, 3082, 1036, 1040, 1041, 2052};

struct Measure {
    double seconds = 0;
    double packageSeconds = 0;   // the last cycle, which embeds the package
    long peakKiB = 0;
    bool ok = false;
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` in a child process: its wall time, the time it reports for its last phase, and its
// peak resident set.
template <class Work>
Measure InChild(Work work)
{
    int channel[2];
    if (pipe(channel) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        double phase = 0;
        const bool ok = work(phase);
        if (write(channel[1], &phase, sizeof phase) != sizeof phase) _exit(1);
        _exit(ok ? 0 : 1);
    }
    close(channel[1]);
    double phase = 0;
    const bool reported = child > 0 && read(channel[0], &phase, sizeof phase) == sizeof phase;
    close(channel[0]);
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
    return {Since(start), phase, usage.ru_maxrss, reported && WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

bool WritePackage(const std::string& path, std::uint64_t bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t done = 0; done < bytes && out;) {
        for (std::uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const std::uint64_t chunk = std::min<std::uint64_t>(bytes - done, block.size() * sizeof(std::uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(chunk));
        done += chunk;
    }
    return static_cast<bool>(out);
}

// The pipeline's order: display names, the version, the icon, package names, the package.
bool Stamp(const std::u16string& templatePath, const std::u16string& copy, const std::u16string& icon,
           const std::u16string& package, double& packageSeconds)
{
    if (!platform::CopyFileReplacing(templatePath, copy)) return false;
    StamperHandle handle;
    CreateStamper(handle, copy, platform::Durability::Scratch);   // as the builder stamps its temporary copy
    bool ok = true;
    for (const std::uint16_t language : Languages)
        ok = ok && StampStringEntry(handle, u"Benchmark application", 519, language, 1) == StampOk;
    ok = ok && StampVersion(handle, u"1.2.3.4") == StampOk;
    ok = ok && StampIcons(handle, icon, 100) == StampOk;
    for (const std::uint16_t language : Languages)
        ok = ok && StampStringEntry(handle, u"bench.qpk", 516, language, 1) == StampOk;
    const auto start = std::chrono::steady_clock::now();
    ok = ok && StampFileResource(handle, ResourceType(u"BIN"), package, 300, 1) == StampOk;
    packageSeconds = Since(start);
    return ok;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--builder") return RunBuilderOnce(argc - 2, argv + 2);
    if (argc < 4) {
        std::fprintf(stderr, "usage: stamp_bench TEMPLATE ICON WORKDIR [MIB...]\n");
        return 2;
    }
    const std::u16string templatePath = FromUtf8(argv[1]);
    const std::u16string icon = FromUtf8(argv[2]);
    const std::string work = argv[3];
    std::vector<std::uint64_t> sizes;
    for (int i = 4; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {1, 64, 512};
    std::filesystem::create_directories(work);

    std::printf("%9s %8s %8s %10s %7s %12s %12s %12s  %s\n", "package", "copy s", "stamp s", "of it BIN", "ratio",
                "copy peak", "stamp peak", "limit", "targets");
    bool allMet = true;
    for (const std::uint64_t mib : sizes) {
        const std::uint64_t bytes = mib << 20;
        const std::string package = work + "/bench.qpk";
        if (!WritePackage(package, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", package.c_str());
            return 1;
        }
        const std::u16string packagePath = FromUtf8(package);
        const std::u16string copyPath = FromUtf8(work + "/copy.qpk");
        const std::u16string stampedPath = FromUtf8(work + "/bench.exe");
        std::vector<double> copyTimes, stampTimes, packageTimes;
        long copyPeak = 0, stampPeak = 0;
        for (int round = 0; round < Repeats; ++round) {
            // Each round writes new files, as a build does into its fresh temporary folder; truncating
            // the last round's big files would be timed too.
            for (const std::u16string& old : {copyPath, stampedPath}) std::filesystem::remove(std::filesystem::path(old));
            const Measure copy = InChild([&](double&) { return platform::CopyFileReplacing(packagePath, copyPath); });
            const Measure stamp =
                InChild([&](double& phase) { return Stamp(templatePath, stampedPath, icon, packagePath, phase); });
            if (!copy.ok || !stamp.ok) {
                std::fprintf(stderr, "%s failed at %llu MiB\n", copy.ok ? "stamping" : "the copy",
                             static_cast<unsigned long long>(mib));
                return 1;
            }
            copyTimes.push_back(copy.seconds);
            stampTimes.push_back(stamp.seconds);
            packageTimes.push_back(stamp.packageSeconds);
            copyPeak = std::max(copyPeak, copy.peakKiB);
            stampPeak = std::max(stampPeak, stamp.peakKiB);
        }
        const double copySeconds = Median(copyTimes);
        const double stampSeconds = Median(stampTimes);
        const double ratio = stampSeconds / copySeconds;
        const long limitKiB = static_cast<long>((bytes >> 10) + (64 << 10));
        // The time target is set for the big package; small ones are dominated by the 23 small cycles.
        const bool timeMet = mib < 512 || ratio <= 1.5;
        const bool memoryMet = stampPeak <= limitKiB;
        allMet = allMet && timeMet && memoryMet;
        std::printf("%5llu MiB %8.3f %8.3f %10.3f %6.2fx %8.1f MiB %8.1f MiB %8.1f MiB  %s%s\n",
                    static_cast<unsigned long long>(mib), copySeconds, stampSeconds, Median(packageTimes), ratio,
                    copyPeak / 1024.0,
                    stampPeak / 1024.0, limitKiB / 1024.0, mib >= 512 ? (timeMet ? "time ok, " : "TIME MISSED, ") : "",
                    memoryMet ? "memory ok" : "MEMORY MISSED");
        std::fflush(stdout);
        for (const std::string& name : {package, work + "/copy.qpk", work + "/bench.exe"}) std::filesystem::remove(name);
    }
    return allMet ? 0 : 1;
}
