// POSIX stand-ins for the host services.
#include "platform/Platform.h"
#include "platform/FailureCause.h"
#include "platform/FileIo.h"
#include "platform/Terminal.h"
#include "platform/Utf.h"
#include "platform/posix/PrivateTemp.h"
#include "text/Texts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <csignal>
#include <random>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::vector<std::u16string>& StoredArguments()
{
    static std::vector<std::u16string> arguments;
    return arguments;
}

std::string Native(const std::u16string& path) { return PathToNative(path); }

// A folder of ours: made when missing, then a real folder (no link) owned by this user.
bool EnsureOwnFolder(const std::string& path, MaybeCause& cause)
{
    struct stat info;
    if ((mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) || lstat(path.c_str(), &info) != 0) {
        cause = SystemFailure(PathFromNative(path), errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) cause = TextFailure(PathFromNative(path), text::TextId::IsLinkReason);
    else if (!S_ISDIR(info.st_mode)) cause = SystemFailure(PathFromNative(path), ENOTDIR);
    else if (info.st_uid != geteuid()) cause = TextFailure(PathFromNative(path), text::TextId::OwnedByOtherUserReason);
    else return true;
    return false;
}

// Empty, with the cause, when there is none to use.
std::string UserStateFolder(MaybeCause& cause)
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;   // a relative value is to be ignored
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* entry = getpwuid(geteuid());
            home = entry ? entry->pw_dir : nullptr;
        }
        if (!home || home[0] != '/') return {};
        base = std::string(home) + "/.local";
        if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
            cause = SystemFailure(PathFromNative(base), errno);
            return {};
        }
        base += "/state";
    }
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        cause = SystemFailure(PathFromNative(base), errno);
        return {};
    }
    const std::string folder = base + "/packwright";
    return EnsureOwnFolder(folder, cause) ? folder : std::string();
}

struct StateChoice {
    std::u16string folder;
    MaybeCause cause;
};

bool OthersControlStateIn(const std::string& folder);

const StateChoice& State()
{
    static const StateChoice choice = [] {
        // An installed copy (.../lib/packwright) keeps its state per user, even for root, so that
        // the package's folder holds only what the package put there.
        const std::u16string program = RemoveFileSpec(ExecutablePath());
        const bool installed = program.size() >= 15 && program.ends_with(u"/lib/packwright");
        if (!program.empty() && !installed && access(Native(program).c_str(), W_OK) == 0) {
            if (!OthersControlStateIn(Native(program))) return StateChoice{program, {}};
            WriteStandardError(PathToNative(text::FormatMessageId(text::TextId::StateFolderNotUsed, {program})) + "\n");
        }
        MaybeCause cause;
        const std::u16string folder = PathFromNative(UserStateFolder(cause));
        return StateChoice{folder, folder.empty() ? cause : MaybeCause()};
    }();
    return choice;
}

// Someone other than us and root may change what is there: it is owned by another user, or it lets
// others write (a folder that does so lets them plant names even when it is ours).
bool OthersControl(const struct stat& info, bool folder)
{
    const uid_t self = geteuid();
    if (info.st_uid != self && info.st_uid != 0) return true;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
    return folder || info.st_uid != self;
}

// The program's folder as state folder, unless another user could plant or change what we read and
// write there: the folder itself, the settings, the "temp" folder and its logs, the lock files.
bool OthersControlStateIn(const std::string& folder)
{
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || OthersControl(info, true)) return true;
    const std::string temp = PathToNative(text::LoadText(text::TextId::TempFolderName));
    std::vector<std::string> names = {PathToNative(text::LoadText(text::TextId::SettingsFileName)), temp,
                                      temp + "/" + PathToNative(text::LoadText(text::TextId::RunLogFileName)),
                                      temp + "/resmx.log"};
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.ends_with(".lock")) names.push_back(name);
        }
        closedir(listing);
    }
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &info) == 0 && OthersControl(info, S_ISDIR(info.st_mode))) return true;
    }
    return false;
}

} // namespace

std::u16string ExecutablePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return {};
    return PathFromNative(std::string(buffer, static_cast<std::size_t>(length)));
}

std::u16string RemoveFileSpec(const std::u16string& path)
{
    const auto slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos) return {};
    if (slash == 0) return u"/";
    return path.substr(0, slash);
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    return folder + PathSeparator + name;
}

std::u16string StateFolder()
{
    return State().folder;
}

MaybeCause StateFolderCause()
{
    return State().cause;
}

bool PathExists(const std::u16string& path)
{
    struct stat info;
    return !path.empty() && stat(Native(path).c_str(), &info) == 0;
}

bool IsDirectory(const std::u16string& path)
{
    struct stat info;
    return !path.empty() && stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileSize(const std::u16string& path, std::uint64_t& size)
{
    struct stat info;
    if (path.empty() || stat(Native(path).c_str(), &info) != 0) return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool CreateFolder(const std::u16string& path)
{
    return !path.empty() && mkdir(Native(path).c_str(), 0777) == 0;
}

std::u16string TempFolder(MaybeCause* cause)
{
    const std::string& folder = PrivateTempFolder(cause);
    return folder.empty() ? std::u16string() : PathFromNative(folder + "/");
}

bool CopyFileReplacing(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    InputFile in;
    if (!in.Open(from)) {
        Tell(cause, in.Cause());
        return false;
    }
    OutputFile out;
    const bool ok = out.Create(to, Durability::Scratch) && out.CopyFrom(in, 0, in.Size());
    if (out.Close() && ok) return true;
    Tell(cause, out.Cause());
    return false;
}

bool RenameReplacing(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    if (rename(Native(from).c_str(), Native(to).c_str()) == 0) return true;
    Tell(cause, SystemFailure(to, errno));
    return false;
}

bool RenameOverScratch(const std::u16string& from, const std::u16string& to, MaybeCause* cause)
{
    const std::u16string aside = SiblingTempPath(to);
    // Not RenameReplacing: no file there to move aside is no failure.
    if (rename(Native(to).c_str(), Native(aside).c_str()) != 0) return RenameReplacing(from, to, cause);
    if (!RenameReplacing(from, to, cause)) {
        RenameReplacing(aside, to);
        return false;
    }
    RemoveFile(aside);
    return true;
}

bool RemoveFile(const std::u16string& path)
{
    return unlink(Native(path).c_str()) == 0;
}

std::u16string SiblingTempPath(const std::u16string& path)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static std::mt19937_64 random{1};   // names a fuzz run can repeat
#else
    static std::mt19937_64 random{std::random_device{}()};
#endif
    const std::u16string folder = RemoveFileSpec(path);
    const std::u16string name = path.substr(folder.empty() ? 0 : folder.size() + (folder == u"/" ? 0 : 1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::u16string candidate = (folder.empty() ? u"" : (folder == u"/" ? folder : folder + u"/")) + u"." +
                                         name + u"." + FromUtf8(std::to_string(random() % 1000000000)) + u".tmp";
        if (!PathExists(candidate)) return candidate;
    }
    return path + u".tmp";
}

InstanceHandle CreateInstanceMarker(const std::u16string& name, bool& alreadyExists)
{
    alreadyExists = false;
    const std::u16string folder = StateFolder();
    if (folder.empty()) return 0;
    const std::u16string::size_type cut = name.find_last_of(u'\\');
    const std::u16string file = JoinPath(folder, (cut == std::u16string::npos ? name : name.substr(cut + 1)) + u".lock");
    const int fd = open(Native(file).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    // Someone else's file would let them hold every run of ours.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) alreadyExists = true;
        close(fd);
        return 0;
    }
    return fd + 1;  // 0 stays "no handle" even for descriptor 0
}

void CloseInstanceMarker(InstanceHandle handle)
{
    if (handle > 0) close(static_cast<int>(handle - 1));
}

std::vector<std::u16string> Arguments()
{
    return StoredArguments();
}

void SetArguments(int argc, char** argv)
{
    // Before any file is opened: a closed standard stream would hand its number to the next file,
    // and messages for the terminal would land in it.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) close(null);
    }
    // A reader of standard error that went away must not end the run: the write fails instead.
    signal(SIGPIPE, SIG_IGN);
    RemoveRunOnStopSignals();
    auto& arguments = StoredArguments();
    arguments.clear();
    for (int i = 0; i < argc; ++i) arguments.push_back(argv[i] ? PathFromNative(argv[i]) : std::u16string());
}

void EndProcess(int code)
{
    std::fflush(nullptr);
    std::exit(code);  // runs the handlers that remove the private temp folder
}

} // namespace platform
