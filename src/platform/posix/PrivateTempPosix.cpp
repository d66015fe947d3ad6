// Private temporary folders: each lives beside a lock file its run holds, so that a later run can
// tell a dead run's folder by a lock it can take, not by a process id that may have been reused.
#include "platform/posix/PrivateTemp.h"

#include "platform/FailureCause.h"
#include "platform/PendingFile.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
}

void ClearPendingFile()
{
    if (!Own().path.empty()) unlink((Own().path + PendingName).c_str());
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
}

} // namespace platform
