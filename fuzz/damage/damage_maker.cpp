/*
 * Turns an intact archive into one damaged copy, with the choice of damage, positions and values
 * drawn in sequence from one generator seeded by seed, fixture name and round. The order of the
 * draws is part of the result: adding or moving one gives other copies for the same seed.
 */
#include "fuzz/damage/damage_maker.h"

#include <algorithm>
#include <random>

namespace damage {

uint64_t fnv1a(const void *data, size_t size, uint64_t h) {
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

size_t below(std::mt19937_64 &rng, size_t n) {
    return n == 0 ? 0 : static_cast<size_t>(rng() % n);
}

void changeByte(std::string &bytes, size_t pos, std::mt19937_64 &rng) {
    // The mask is 1 to 255, never 0, so one call is sure to alter the byte.
    bytes[pos] = static_cast<char>(static_cast<unsigned char>(bytes[pos]) ^ (1 + below(rng, 255)));
}

} // namespace

Damage makeDamage(const std::string &original, const std::string &fixtureName, uint64_t seed,
                  uint64_t round) {
    std::mt19937_64 rng(seed ^ fnv1a(fixtureName.data(), fixtureName.size()) ^
                        (round * 0x9E3779B97F4A7C15ull));
    Damage d{{}, original};
    const size_t size = original.size();
    if (size == 0) {
        d.kind = "none";
        return d;
    }
    const unsigned pick = static_cast<unsigned>(below(rng, 100));
    if (pick < 40) {
        // About one byte in a hundred changed, anywhere.
        d.kind = "flip";
        // A file of 2550 bytes gets 25 changes, one of 60 bytes gets 1; positions may repeat.
        const size_t count = std::max<size_t>(1, size / 100);
        for (size_t i = 0; i < count; ++i)
            changeByte(d.bytes, below(rng, size), rng);
    } else if (pick < 65) {
        // One to three bytes changed: usually passes the first checks and
        // reaches the decoders.
        d.kind = "few";
        const size_t count = 1 + below(rng, 3);
        for (size_t i = 0; i < count; ++i)
            changeByte(d.bytes, below(rng, size), rng);
    } else if (pick < 85) {
        d.kind = "trunc";
        // The new length is 0 to size - 1, so the copy is shorter by at least one byte.
        d.bytes.resize(below(rng, size));
    } else {
        d.kind = "zero";
        const size_t ranges = 1 + below(rng, 3);
        // With 800 bytes a range is at most 100 long; the clamp gives 1 below 16 bytes and 4096
        // from 32768 up.
        const size_t longest = std::clamp<size_t>(size / 8, 1, 4096);
        for (size_t i = 0; i < ranges; ++i) {
            const size_t start = below(rng, size);
            const size_t length = std::min(size - start, 1 + below(rng, longest));
            std::fill_n(d.bytes.begin() + static_cast<std::ptrdiff_t>(start), length, '\0');
        }
    }
    return d;
}

} // namespace damage
