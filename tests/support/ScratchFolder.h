// A fresh folder for one test's files, removed with its content afterwards.
#pragma once

#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::u16string& Path() const { return path; }
    // The path of a name inside the folder.
    std::u16string File(const std::u16string& name) const;
    // Writes the bytes into a file of that name and returns its path.
    std::u16string Write(const std::u16string& name, const std::string& bytes) const;
    // The file's bytes, or "<missing>" when there is no file.
    static std::string Read(const std::u16string& file);
    // The names in a folder, to see that nothing was left behind.
    static std::vector<std::u16string> Entries(const std::u16string& folder);

private:
    std::u16string path;
};
