// SHA-256 through the Windows CNG primitives.
#include "platform/Sha256.h"

#include <windows.h>
#include <bcrypt.h>

namespace platform {

// Keeps one running CNG hash: the constructor opens the provider and then the hash, Update feeds
// it and Finish reads the digest, once per object. A null hash marks a setup that failed; Update
// then does nothing and Finish returns a digest of zeros.
struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : state(std::make_unique<State>())
{
    if (BCryptOpenAlgorithmProvider(&state->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        state->algorithm = nullptr;
        return;
    }
    if (BCryptCreateHash(state->algorithm, &state->hash, nullptr, 0, nullptr, 0, 0) != 0) state->hash = nullptr;
}

Sha256::~Sha256()
{
    // The hash goes before the provider it was created from.
    if (state->hash) BCryptDestroyHash(state->hash);
    if (state->algorithm) BCryptCloseAlgorithmProvider(state->algorithm, 0);
}

void Sha256::Update(std::span<const std::uint8_t> bytes)
{
    // BCryptHashData takes 32-bit lengths.
    while (state->hash && !bytes.empty()) {
        // A 3 GiB span goes in as three chunks of 1 GiB.
        const ULONG chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<ULONG>(bytes.size());
        BCryptHashData(state->hash, const_cast<PUCHAR>(bytes.data()), chunk, 0);
        bytes = bytes.subspan(chunk);
    }
}

Sha256::Digest Sha256::Finish()
{
    Digest digest{};
    if (state->hash) BCryptFinishHash(state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    return digest;
}

} // namespace platform
