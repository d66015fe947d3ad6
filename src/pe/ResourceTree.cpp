// The resources of one executable: type -> name -> language -> data, in the loader's order.
#include "pe/ResourceTree.h"

#include "platform/FileIo.h"
#include "pe/ByteSource.h"
#include "text/AsciiText.h"

using text::AsciiUpper;

namespace pe {

// Keeps resources in nested ordered maps and gives their keys one notion of equality, in which
// names are folded before they are compared. A payload either holds its bytes or points at a range
// of a shared source, which is touched when Read is called. Put creates missing levels and Remove
// prunes emptied ones, so a type or name in the tree has at least one language under it, and
// Empty() can look at the top level alone.
ResourceKey ResourceKey::Id(std::uint16_t value)
{
    ResourceKey key;
    key.id = value;
    return key;
}

ResourceKey ResourceKey::Name(const std::u16string& text)
{
    ResourceKey key;
    key.isName = true;
    key.name = ToUpperUtf16(text);
    return key;
}

// Folds both names again because the fields are public and a key may not have come from Name().
// The result agrees with KeyOrder: keys are equal exactly when neither sorts first.
bool ResourceKey::operator==(const ResourceKey& other) const
{
    if (isName != other.isName) return false;
    return isName ? ToUpperUtf16(name) == ToUpperUtf16(other.name) : id == other.id;
}

std::u16string ResourceKey::Describe() const
{
    if (isName) return name;
    std::u16string text;
    unsigned value = id;
    // Runs at least once, so id 0 gives "#0". Digits come out lowest first and go in at the front:
    // 12 gives "2", then "12".
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return u"#" + text;
}

std::u16string ToUpperUtf16(const std::u16string& text)
{
    std::u16string upper = text;
    for (char16_t& unit : upper) unit = AsciiUpper(unit);
    return upper;
}

bool KeyOrder::operator()(const ResourceKey& a, const ResourceKey& b) const
{
    if (a.isName != b.isName) return a.isName;
    if (!a.isName) return a.id < b.id;
    return ToUpperUtf16(a.name) < ToUpperUtf16(b.name);
}

ResourceData ResourceData::FromBytes(std::vector<std::uint8_t> data, std::uint32_t codePage)
{
    ResourceData result;
    result.codePage = codePage;
    result.bytes = std::move(data);
    return result;
}

// Records the range without reading or checking it; a bad range shows up as a failed Read.
ResourceData ResourceData::FromSource(std::shared_ptr<const ByteSource> from, std::uint64_t offset, std::uint32_t size,
                                      std::uint32_t codePage)
{
    ResourceData result;
    result.codePage = codePage;
    result.source = std::move(from);
    result.offset = offset;
    result.size = size;
    return result;
}

ResourceData ResourceData::FromFile(std::shared_ptr<platform::InputFile> file, std::uint64_t offset,
                                    std::uint32_t size, std::uint32_t codePage)
{
    return FromSource(std::make_shared<FileSource>(std::move(file)), offset, size, codePage);
}

bool ResourceData::Read(std::vector<std::uint8_t>& out) const
{
    if (!source) {
        out = bytes;
        return true;
    }
    // ReadAt fills the buffer it is given, so the size is set first. On failure the buffer is
    // emptied, so no partial content reaches the caller.
    out.assign(size, 0);
    if (source->ReadAt(offset, out)) return true;
    out.clear();
    return false;
}

void ResourceTree::Put(const ResourceKey& type, const ResourceKey& name, std::uint16_t language, ResourceData data)
{
    // If the name is already present in another case, the map keeps the key stored first and
    // replaces just the data.
    types[type][name][language] = std::move(data);
}

const ResourceTree::Languages* ResourceTree::FindLanguages(const ResourceKey& type, const ResourceKey& name) const
{
    const auto t = types.find(type);
    if (t == types.end()) return nullptr;
    const auto n = t->second.find(name);
    return n == t->second.end() ? nullptr : &n->second;
}

const ResourceData* ResourceTree::Find(const ResourceKey& type, const ResourceKey& name, std::uint16_t language) const
{
    const Languages* languages = FindLanguages(type, name);
    if (!languages) return nullptr;
    const auto l = languages->find(language);
    return l == languages->end() ? nullptr : &l->second;
}

// The cast is valid because this object is itself not const.
ResourceData* ResourceTree::Find(const ResourceKey& type, const ResourceKey& name, std::uint16_t language)
{
    return const_cast<ResourceData*>(static_cast<const ResourceTree*>(this)->Find(type, name, language));
}

bool ResourceTree::Remove(const ResourceKey& type, const ResourceKey& name, std::uint16_t language)
{
    const auto t = types.find(type);
    if (t == types.end()) return false;
    const auto n = t->second.find(name);
    if (n == t->second.end() || n->second.erase(language) == 0) return false;
    // The name table goes first, since erasing it may be what empties the type.
    if (n->second.empty()) t->second.erase(n);
    if (t->second.empty()) types.erase(t);
    return true;
}

// The visitor must not add or remove resources, as the map iterators are live during the call.
void ResourceTree::ForEach(const std::function<void(const ResourceKey&, const ResourceKey&, std::uint16_t,
                                                    const ResourceData&)>& visit) const
{
    for (const auto& [type, names] : types)
        for (const auto& [name, languages] : names)
            for (const auto& [language, data] : languages) visit(type, name, language, data);
}

std::size_t ResourceTree::Count() const
{
    std::size_t count = 0;
    for (const auto& [type, names] : types)
        for (const auto& [name, languages] : names) count += languages.size();
    return count;
}

} // namespace pe
