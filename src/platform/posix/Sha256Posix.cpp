// SHA-256 through OpenSSL's libcrypto.
#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace platform {

// Keeps one OpenSSL digest context for the object's life: the constructor starts it, Update feeds
// it and Finish takes the sum.
struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state(std::make_unique<State>())
{
    state->context = EVP_MD_CTX_new();
    if (state->context) EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(state->context);
}

void Sha256::Update(std::span<const std::uint8_t> bytes)
{
    // An empty span may carry a null pointer; skipping it leaves the digest unchanged.
    if (state->context && !bytes.empty()) EVP_DigestUpdate(state->context, bytes.data(), bytes.size());
}

Sha256::Digest Sha256::Finish()
{
    Digest digest{};
    unsigned int length = 0;
    if (state->context) EVP_DigestFinal_ex(state->context, digest.data(), &length);
    return digest;
}

} // namespace platform
