// Small file helpers for tests.
#include "support/FileHelpers.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace testfiles {

// Reads and writes whole files in binary mode, so line ends pass unchanged, and prepares folders
// and host paths for tests. File access goes through Native, which turns the UTF-16 path into the
// host's form.
std::string Read(const std::u16string& path)
{
    std::ifstream in(Native(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Write(const std::u16string& path, const std::string& bytes)
{
    std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::u16string NewFolder(const std::u16string& name)
{
    // One counter serves every name, so folders differ within a run: "run-1", then "out-2".
    static int counter = 0;
    const std::u16string folder = platform::TempFolder() + name + u"-" +
                                  std::filesystem::path(std::to_string(++counter)).u16string();
    std::error_code ignored;
    // The counter restarts with each process, so a folder of that name may remain from before and
    // is emptied first.
    std::filesystem::remove_all(Native(folder), ignored);
    std::filesystem::create_directories(Native(folder), ignored);
    return folder;
}

std::u16string Sep(std::u16string path)
{
    for (char16_t& c : path)
        if (c == u'|') c = platform::PathSeparator;
    return path;
}

} // namespace testfiles
