// The resources of one executable: type -> name -> language -> data, in the loader's order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class InputFile;
}

namespace pe {

class ByteSource;
class ProgressSink;

// An integer id or a name, never both.
struct ResourceKey {
    bool isName = false;
    std::uint16_t id = 0;
    std::u16string name;   // upper-cased when made by Name(), the form the loader searches for

    static ResourceKey Id(std::uint16_t value);
    static ResourceKey Name(const std::u16string& text);   // upper-cases the text

    bool operator==(const ResourceKey& other) const;
    // "#12" style for an id, the name otherwise; for logs and test messages.
    std::u16string Describe() const;
};

// The loader upper-cases a requested name and compares code units, so ASCII letters are folded and
// nothing else: the same rule in lookups and in the order of a written directory.
std::u16string ToUpperUtf16(const std::u16string& text);

// Names before ids; names by the code units of their upper-case form, shorter prefix first; ids ascending.
// Two names that differ only in case are the same key.
struct KeyOrder {
    bool operator()(const ResourceKey& a, const ResourceKey& b) const;
};

// The bytes of one resource: held here, or a byte range of a source (the image they were read from,
// or a file to embed), so that big resources are never loaded unless asked for.
struct ResourceData {
    std::uint32_t codePage = 0;
    std::vector<std::uint8_t> bytes;                 // when `source` is null
    std::shared_ptr<const ByteSource> source;        // else the range [offset, offset + size) of it
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    ProgressSink* progress = nullptr;                // told as a source range is written, when set

    static ResourceData FromBytes(std::vector<std::uint8_t> data, std::uint32_t codePage = 0);
    static ResourceData FromSource(std::shared_ptr<const ByteSource> from, std::uint64_t offset, std::uint32_t size,
                                   std::uint32_t codePage = 0);
    static ResourceData FromFile(std::shared_ptr<platform::InputFile> file, std::uint64_t offset,
                                 std::uint32_t size, std::uint32_t codePage = 0);

    std::uint32_t Size() const { return source ? size : static_cast<std::uint32_t>(bytes.size()); }
    // The whole content; false when a source range cannot be read.
    bool Read(std::vector<std::uint8_t>& out) const;
};

class ResourceTree {
public:
    using Languages = std::map<std::uint16_t, ResourceData>;
    using Names = std::map<ResourceKey, Languages, KeyOrder>;
    using Types = std::map<ResourceKey, Names, KeyOrder>;

    // Replaces on equal type, name and language, else adds.
    void Put(const ResourceKey& type, const ResourceKey& name, std::uint16_t language, ResourceData data);
    const ResourceData* Find(const ResourceKey& type, const ResourceKey& name, std::uint16_t language) const;
    ResourceData* Find(const ResourceKey& type, const ResourceKey& name, std::uint16_t language);
    // The languages of (type, name); null when there is none.
    const Languages* FindLanguages(const ResourceKey& type, const ResourceKey& name) const;
    // Removes one resource and any table it leaves empty; false when it was not there.
    bool Remove(const ResourceKey& type, const ResourceKey& name, std::uint16_t language);
    // Every resource in directory order.
    void ForEach(const std::function<void(const ResourceKey& type, const ResourceKey& name, std::uint16_t language,
                                          const ResourceData& data)>& visit) const;

    const Types& AllTypes() const { return types; }
    std::size_t Count() const;
    bool Empty() const { return types.empty(); }
    void Clear() { types.clear(); }

private:
    Types types;
};

} // namespace pe
