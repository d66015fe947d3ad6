// Random-access reading of a source that may be a file or bytes in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace platform {
class InputFile;
}

namespace pe {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Exactly out.size() bytes at `offset`; false on a read error or past the end.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
    // All Size() bytes when they lie in memory, so that readers need not copy; else null.
    virtual const std::uint8_t* Bytes() const { return nullptr; }
    // The open file behind the source, for copies from file to file; else null.
    virtual const platform::InputFile* File() const { return nullptr; }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : bytes(data) {}
    std::uint64_t Size() const override { return bytes.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    const std::uint8_t* Bytes() const override { return bytes.data(); }

private:
    std::span<const std::uint8_t> bytes;
};

// An open file. Made from a reference, the file must stay open while the source is used; made from a
// shared pointer, the source keeps it.
class FileSource : public ByteSource {
public:
    explicit FileSource(const platform::InputFile& opened) : file(opened) {}
    explicit FileSource(std::shared_ptr<const platform::InputFile> opened) : owner(std::move(opened)), file(*owner) {}
    std::uint64_t Size() const override;
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    const platform::InputFile* File() const override { return &file; }

private:
    std::shared_ptr<const platform::InputFile> owner;
    const platform::InputFile& file;
};

} // namespace pe
