// POSIX stand-ins for the host services.
#include "platform/Platform.h"
#include "platform/Utf.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

std::vector<std::u16string>& StoredArguments()
{
    static std::vector<std::u16string> arguments;
    return arguments;
}

std::string Native(const std::u16string& path) { return ToUtf8(path); }

std::string& PrivateTempFolder()
{
    static std::string folder;
    return folder;
}

void RemovePrivateTempFolder()
{
    std::error_code ignored;
    if (!PrivateTempFolder().empty()) std::filesystem::remove_all(PrivateTempFolder(), ignored);
}

} // namespace

std::u16string ExecutablePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return {};
    return FromUtf8(std::string(buffer, static_cast<std::size_t>(length)));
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

bool CreateFolder(const std::u16string& path)
{
    return !path.empty() && mkdir(Native(path).c_str(), 0777) == 0;
}

std::u16string TempFolder()
{
    std::string& folder = PrivateTempFolder();
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && *base) ? base : "/tmp";
        pattern += "/packwright-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) return {};  // mkdtemp makes it 0700
        folder = buffer.data();
        std::atexit(RemovePrivateTempFolder);
    }
    return FromUtf8(folder + "/");
}

bool CopyFileReplacing(const std::u16string& from, const std::u16string& to)
{
    const int in = open(Native(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info;
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return false;
    }
    const int out = open(Native(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok) break;
    }
    close(in);
    if (close(out) != 0) ok = false;
    return ok;
}

bool RenameReplacing(const std::u16string& from, const std::u16string& to)
{
    return rename(Native(from).c_str(), Native(to).c_str()) == 0;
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
    // An abstract socket name: no file to redirect, released by the kernel when the holder dies.
    alreadyExists = false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = ToUtf8(name);
    const std::size_t length = std::min(text.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, text.data(), length);
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        if (errno == EADDRINUSE) alreadyExists = true;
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
    auto& arguments = StoredArguments();
    arguments.clear();
    for (int i = 0; i < argc; ++i) arguments.push_back(argv[i] ? FromUtf8(argv[i]) : std::u16string());
}

void EndProcess(int code)
{
    std::fflush(nullptr);
    std::exit(code);  // runs the handlers that remove the private temp folder
}

} // namespace platform
