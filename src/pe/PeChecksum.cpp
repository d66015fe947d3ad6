// The optional-header CheckSum of a PE file, summed as the bytes stream past.
#include "pe/PeChecksum.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void PeChecksum::Add(const std::uint8_t* bytes, std::size_t count)
{
    length += count;
    std::size_t i = 0;
    if (pending && count > 0) {
        sum += std::uint32_t(pendingLow) | std::uint32_t(bytes[0]) << 8;
        pending = false;
        i = 1;
    }
    // A 64-bit total cannot overflow on any file size a PE can have; the carries fold at the end.
    std::uint64_t local = 0;
#if defined(__SSE2__)
    // Sixteen words per step, each added into a 32-bit lane; 32768 steps add less than 2^32 to a lane.
    const __m128i lowHalves = _mm_set1_epi32(0xFFFF);
    while (count - i >= 32) {
        const std::size_t steps = std::min<std::size_t>((count - i) / 32, 32768);
        __m128i first = _mm_setzero_si128(), second = _mm_setzero_si128();
        for (std::size_t step = 0; step < steps; ++step, i += 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
            first = _mm_add_epi32(first, _mm_add_epi32(_mm_and_si128(a, lowHalves), _mm_srli_epi32(a, 16)));
            second = _mm_add_epi32(second, _mm_add_epi32(_mm_and_si128(b, lowHalves), _mm_srli_epi32(b, 16)));
        }
        std::uint32_t lanes[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 4), second);
        for (const std::uint32_t lane : lanes) local += lane;
    }
#endif
    for (; i + 1 < count; i += 2) local += std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8;
    sum += local;
    if (i < count) {
        pending = true;
        pendingLow = bytes[i];
    }
}

std::uint32_t PeChecksum::Finish() const
{
    std::uint64_t folded = sum + (pending ? pendingLow : 0);
    while (folded >> 16) folded = (folded & 0xFFFF) + (folded >> 16);
    return static_cast<std::uint32_t>(folded + length);
}
