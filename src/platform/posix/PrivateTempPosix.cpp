// Private temporary folders: each lives beside a lock file its run holds, so that a later run can
// tell a dead run's folder by a lock it can take, not by a process id that may have been reused.
#include "platform/posix/PrivateTemp.h"

#include "platform/FailureCause.h"
#include "platform/PendingFile.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char Prefix[] = "packwright-";
constexpr char LockSuffix[] = ".lock";
constexpr char PendingName[] = "/pending";
constexpr std::size_t PendingLimit = 16384;

struct OwnFolder {
    std::string path;
    int lock = -1;
    pid_t owner = 0;   // a forked child that exits must not remove its parent's folder
};

OwnFolder& Own()
{
    static OwnFolder own;
    return own;
}

// What a signal handler needs to remove the run's files, kept as plain bytes: it may neither
// allocate nor take a lock.
struct StopState {
    volatile pid_t owner = 0;
    volatile int folderFd = -1;
    char folder[4096] = {};
    char lock[4096] = {};
    char pending[4096] = {};
    volatile sig_atomic_t pendingSet = 0;
};

StopState stopState;

bool CopyInto(char (&to)[4096], const std::string& from)
{
    if (from.size() >= sizeof(to)) return false;
    std::memcpy(to, from.c_str(), from.size() + 1);
    return true;
}

// Async-signal-safe: raw directory reads, unlinkat, rmdir and _exit only.
void StopOnSignal(int)
{
    StopState& state = stopState;
    if (state.owner == getpid() && state.folderFd >= 0) {
        if (state.pendingSet) unlink(state.pending);
        alignas(8) char entries[4096];
        for (;;) {
            const long got = syscall(SYS_getdents64, state.folderFd, entries, sizeof(entries));
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                // linux_dirent64: ino (8), off (8), reclen (2), type (1), name
                unsigned short length;
                std::memcpy(&length, entries + at + 16, sizeof(length));
                const char* name = entries + at + 19;
                if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                    unlinkat(state.folderFd, name, 0);
                at += length;
            }
        }
        rmdir(state.folder);
        unlink(state.lock);
    }
    _exit(1);
}

std::string Base()
{
    const char* base = std::getenv("TMPDIR");
    return (base && *base) ? base : "/tmp";
}

// The lock file we hold as `fd` is still the one at `path`: a sweep may have removed it and a new
// run made another of the same name before we got the lock.
bool StillNamed(int fd, const std::string& path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool OwnedBy(const struct stat& info) { return info.st_uid == geteuid(); }

// Removes the file a dead run noted as half-done, if it is still a file of ours by the name we give
// such files (".name.digits.tmp").
void RemovePendingFile(const std::string& folder)
{
    const int fd = open((folder + PendingName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    std::string path(PendingLimit, '\0');
    const ssize_t got = read(fd, path.data(), path.size());
    close(fd);
    if (got <= 0 || static_cast<std::size_t>(got) >= PendingLimit) return;
    path.resize(static_cast<std::size_t>(got));
    const std::size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    struct stat info;
    if (name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
        lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && OwnedBy(info))
        unlink(path.c_str());
}

// The folder first, the lock file last: a folder is never without its lock file while it lives.
void RemoveRun(const std::string& folder, const std::string& lockPath, int lock)
{
    struct stat info;
    if (lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && OwnedBy(info)) {
        RemovePendingFile(folder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);   // links inside are removed, not followed
    }
    unlink(lockPath.c_str());
    close(lock);
}

void RemoveOwnFolder()
{
    OwnFolder& own = Own();
    if (stopState.folderFd >= 0 && stopState.owner == getpid()) {
        stopState.owner = 0;
        close(stopState.folderFd);
        stopState.folderFd = -1;
    }
    if (own.lock >= 0 && own.owner == getpid()) RemoveRun(own.path, own.path + LockSuffix, own.lock);
    own = {};
}

std::string RandomName()
{
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = Prefix;
    for (int i = 0; i < 10; ++i) name.push_back(Letters[random() % (sizeof(Letters) - 1)]);
    return name;
}

} // namespace

const std::string& PrivateTempFolder(MaybeCause* cause)
{
    OwnFolder& own = Own();
    for (int attempt = 0; own.path.empty() && attempt < 100; ++attempt) {
        const std::string folder = Base() + "/" + RandomName();
        const std::string lockPath = folder + LockSuffix;
        // The lock file comes first and is locked before the folder exists.
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) {
            if (errno == EEXIST) continue;
            Tell(cause, SystemFailure(PathFromNative(lockPath), errno));
            break;
        }
        if (flock(lock, LOCK_EX) != 0 || !StillNamed(lock, lockPath)) {
            close(lock);
            continue;
        }
        if (mkdir(folder.c_str(), 0700) != 0) {
            const int error = errno;
            unlink(lockPath.c_str());
            close(lock);
            if (error == EEXIST) continue;
            Tell(cause, SystemFailure(PathFromNative(folder), error));
            break;
        }
        own = {folder, lock, getpid()};
        std::atexit(RemoveOwnFolder);
        const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd >= 0 && CopyInto(stopState.folder, folder) && CopyInto(stopState.lock, lockPath)) {
            stopState.owner = getpid();
            stopState.folderFd = folderFd;
        } else if (folderFd >= 0) {
            close(folderFd);
        }
    }
    return own.path;
}

void NotePendingFile(const std::u16string& path)
{
    const std::string& folder = PrivateTempFolder();
    if (folder.empty()) return;
    const int fd = open((folder + PendingName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = PathToNative(path);
    (void)!write(fd, text.data(), text.size());
    close(fd);
    stopState.pendingSet = 0;
    if (CopyInto(stopState.pending, text)) stopState.pendingSet = 1;
}

void ClearPendingFile()
{
    stopState.pendingSet = 0;
    if (!Own().path.empty()) unlink((Own().path + PendingName).c_str());
}

namespace {

// ".name.digits.tmp": the sibling a save writes before renaming it over its target.
bool IsSiblingTempName(const std::string& name)
{
    const std::size_t tail = name.size() >= 4 ? name.size() - 4 : 0;
    if (name.size() < 7 || name[0] != '.' || name.compare(tail, 4, ".tmp") != 0) return false;
    std::size_t digits = tail;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    return digits < tail && digits >= 3 && name[digits - 1] == '.';
}

// A run writes in the state folder only while it holds a lock file there (the single-instance
// marker), so once every lock there can be taken, a sibling left there is a dead run's. The locks are
// tried only when there is something to remove: a run starting meanwhile would find them held.
void SweepStateFolder()
{
    const std::string folder = PathToNative(StateFolder());
    if (folder.empty()) return;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    std::vector<std::string> locks, leftovers;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > std::strlen(LockSuffix) &&
            name.compare(name.size() - std::strlen(LockSuffix), std::string::npos, LockSuffix) == 0)
            locks.push_back(folder + "/" + name);
        else if (IsSiblingTempName(name))
            leftovers.push_back(folder + "/" + name);
    }
    closedir(listing);
    if (leftovers.empty()) return;
    std::vector<int> held;
    bool allFree = true;
    for (const std::string& lockPath : locks) {
        const int fd = open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        held.push_back(fd);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            allFree = false;
            break;
        }
    }
    for (const std::string& path : leftovers) {
        struct stat info;
        if (allFree && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && OwnedBy(info))
            unlink(path.c_str());
    }
    for (const int fd : held) close(fd);
}

} // namespace

void RemoveRunOnStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = StopOnSignal;
    sigfillset(&action.sa_mask);   // one handler at a time: a second signal waits
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void SweepDeadTempFolders()
{
    const std::string base = Base();
    DIR* listing = opendir(base.c_str());
    if (!listing) return;
    const std::size_t prefix = std::strlen(Prefix), suffix = std::strlen(LockSuffix);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix + suffix || name.compare(0, prefix, Prefix) != 0 ||
            name.compare(name.size() - suffix, suffix, LockSuffix) != 0)
            continue;
        const std::string lockPath = base + "/" + name;
        struct stat info;
        if (lstat(lockPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !OwnedBy(info)) continue;
        const int lock = open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock < 0) continue;
        // A lock we can take belongs to a run that is gone (the kernel dropped it with the process).
        if (flock(lock, LOCK_EX | LOCK_NB) != 0 || !StillNamed(lock, lockPath)) {
            close(lock);
            continue;
        }
        RemoveRun(lockPath.substr(0, lockPath.size() - suffix), lockPath, lock);
    }
    closedir(listing);
    SweepStateFolder();
}

} // namespace platform
