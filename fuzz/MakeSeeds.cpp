// Writes the seed inputs of the fuzz targets: small images with the layouts the rewriter handles,
// version blobs, and copies of real images. make_fuzz_seeds FOLDER [IMAGE...]
#include <filesystem>
#include <fstream>

#include "support/PeBuilder.h"
#include "support/VersionSample.h"

using pe::ResourceData;
using pe::ResourceKey;
using pe::ResourceTree;

using namespace testpe;

namespace {

// Parent folders are created first because an ofstream opens files but never makes folders.
// Truncating lets a later run replace an earlier seed of the same name.
void Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ResourceTree Tree()
{
    // The tree mixes numeric and string keys at both the type and the name level, and language 0
    // beside 1033. BIN/300/1033 is the very resource the rewrite fuzzer puts, so these seeds reach
    // its replace path, where the existing code page is kept.
    ResourceTree tree;
    tree.Put(ResourceKey::Id(6), ResourceKey::Id(33), 1033, ResourceData::FromBytes(Bytes(52, 0)));
    tree.Put(ResourceKey::Id(16), ResourceKey::Id(1), 1033, ResourceData::FromBytes(SampleVersionResource()));
    tree.Put(ResourceKey::Name(u"BIN"), ResourceKey::Id(300), 1033, ResourceData::FromBytes(Text("package")));
    tree.Put(ResourceKey::Name(u"MYDATA"), ResourceKey::Name(u"ZED"), 0, ResourceData::FromBytes(Text("z")));
    return tree;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const std::filesystem::path folder = argv[1];
    for (bool pe32Plus : {true, false}) {
        const std::string kind = pe32Plus ? "pe32plus" : "pe32";
        Image plain = WithResources(Tree(), pe32Plus);
        plain.sectionAlignment = 0x200;   // small images keep the seeds short
        // Resource data entries hold RVAs, and the new alignment moves section 1. Its bytes are
        // therefore built again for the new address, after the alignment is set.
        plain.sections[1].data = ResourceSection(Tree(), SectionRva(plain, 1));
        Save(folder / "pe_rewrite" / (kind + "-last.exe"), Build(plain));

        Image reloc = plain;
        // The 12 bytes here are the size given in directory 5, the base relocation entry, so
        // change both together.
        reloc.sections.push_back({".reloc", {0, 0x02, 0, 0, 12, 0, 0, 0, 0x10, 0xA0, 0, 0}, 0x42000040});
        reloc.directories[5] = {2, 0, 12};
        reloc.sections.push_back({".debug_info", Bytes(64, 0x11), 0x42000040});
        reloc.overlay = Text("overlay");
        reloc.checksum = true;
        Save(folder / "pe_rewrite" / (kind + "-reloc-debug.exe"), Build(reloc));

        Image data = plain;
        // Starts again from the plain image, so this seed has the certificate but none of the
        // relocation, debug or overlay parts.
        data.sections.push_back({".data", Bytes(32, 0x22), 0xC0000040});
        data.certificate = Text("certificate");
        Save(folder / "pe_rewrite" / (kind + "-data-signed.exe"), Build(data));
    }
    Save(folder / "version" / "version.bin", SampleVersionResource());
    std::error_code ignored;   // a real image that was not built is simply not a seed
    // Only the file name is kept, so of two images with the same name from different folders the
    // later one wins.
    for (int i = 2; i < argc; ++i)
        std::filesystem::copy_file(argv[i], folder / "pe_rewrite" / std::filesystem::path(argv[i]).filename(),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    return 0;
}
