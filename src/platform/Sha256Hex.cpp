// Host-independent parts of the SHA-256 helper.
#include "platform/Sha256.h"

#include "text/AsciiText.h"

using text::HexBytes;

namespace platform {

Sha256::Digest Sha256::Of(std::span<const std::uint8_t> bytes)
{
    Sha256 hash;
    hash.Update(bytes);
    return hash.Finish();
}

std::string Sha256::Hex(const Digest& digest)
{
    return HexBytes(digest);
}

} // namespace platform
