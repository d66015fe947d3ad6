// Seeds for the .ico reader and the version rewrite, made with the tests' builders:
// make_stamp_seeds OUTDIR writes OUTDIR/ico_reader/* and OUTDIR/version_rewrite/*.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/VersionInfoBuilder.h"
#include "support/ResourceBytes.h"

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::filesystem::path out = argv[1];
    // Depth is the outer loop, so six[0] is 16 pixels at 8 bits and the last is 48 pixels at 24
    // bits. These are the sizes and depths the icon fuzzer asks for in its group.
    std::vector<resbytes::IcoImage> six;
    for (const std::uint16_t bits : {8, 24})
        for (const int size : {16, 32, 48}) six.push_back(resbytes::Bitmap(size, bits, 0x3C));
    std::vector<resbytes::IcoImage> withPng = six;
    // Only the image bytes change; the other fields of the entry stay those of the 48-pixel
    // bitmap.
    withPng.back().data = resbytes::PngImage(48, 48);
    Write(out / "ico_reader" / "six.ico", resbytes::IcoFile(six));
    Write(out / "ico_reader" / "png.ico", resbytes::IcoFile(withPng));
    // Type 2 in the file header marks a cursor instead of an icon.
    Write(out / "ico_reader" / "cursor.cur", resbytes::IcoFile({six[0]}, 2));
    // Four bytes of image data, where the pixels of a 16x16 image at 8 bits alone take 256.
    Write(out / "ico_reader" / "small.ico", resbytes::IcoFile({{16, 16, 8, {40, 0, 0, 0}}}));

    VersionRecord record;
    record.fileVersion = {0, 9, 0, 0};
    record.strings = {{u"CompanyName", u"Seeds"}, {u"FileVersion", u"0.9.0.0"}, {u"ProductVersion", u"0.9.0.0"}};
    Write(out / "version_rewrite" / "template.bin", SerializeVersionItem(VersionInfoTree(record)));
    VersionItem varFirst = VersionInfoTree(record);
    // Same record with its first two child blocks exchanged, which gives the rewrite a seed in the
    // other block order.
    std::swap(varFirst.children[0], varFirst.children[1]);
    Write(out / "version_rewrite" / "var-first.bin", SerializeVersionItem(varFirst));
    Write(out / "version_rewrite" / "own.bin", BuiltInVersionInfo());
    return 0;
}
