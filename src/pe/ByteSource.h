// Random-access reading of a source that may be a file or bytes in memory.
#pragma once

#include <cstdint>
#include <span>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Exactly out.size() bytes at `offset`; false on a read error or past the end.
    virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : bytes(data) {}
    std::uint64_t Size() const override { return bytes.size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    std::span<const std::uint8_t> bytes;
};

namespace platform {
class InputFile;
}

// An open file; it must stay open while the source is used.
class FileSource : public ByteSource {
public:
    explicit FileSource(const platform::InputFile& opened) : file(opened) {}
    std::uint64_t Size() const override;
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    const platform::InputFile& file;
};
