// SHA-256 digests through the host's cryptography library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of everything given so far; the object is spent afterwards.
    Digest Finish();

    static Digest Of(std::span<const std::uint8_t> bytes);
    static std::string Hex(const Digest& digest);

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace platform
