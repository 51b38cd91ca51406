// Damaged copies of an archive: random byte changes, truncations and zeroed
// ranges, all drawn from a seeded generator so that a run can be repeated.
#pragma once
#include <cstdint>
#include <string>

namespace damage {

struct Damage {
    std::string kind;  // "flip", "few", "trunc" or "zero"
    std::string bytes; // the damaged copy
};

// The damaged copy number `round` of `original`; the same arguments always
// give the same copy.
Damage makeDamage(const std::string &original, const std::string &fixtureName, uint64_t seed, uint64_t round);

uint64_t fnv1a(const void *data, size_t size, uint64_t h = 1469598103934665603ull);

} // namespace damage
