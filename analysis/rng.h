#pragma once

// The random numbers of the physical analysis.
//
// The generator is written out here rather than taken from <random> because a seed must give
// the same figures on every platform, compiler and standard library: the engines of <random>
// are portable but its distributions are not. It is SplitMix64 (Steele, Lea and Flood 2014):
// a 64-bit counter stepped by the golden-ratio increment and passed through a bit mixer.
// Every block of rays gets its own stream, started from a mix of the run's seed and the
// block's index, so what a block draws does not depend on which thread traces it.

#include <cstdint>

/// The SplitMix64 finaliser: a bijection of 64-bit words that spreads every input bit.
inline std::uint64_t MixBits(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

/// One stream of uniform random numbers, fixed by (seed, stream index).
class RandomStream {
  public:
    /// The stream `index` of the run seeded with `seed`.
    RandomStream(std::uint64_t seed, std::uint64_t index)
        : state_(MixBits(seed ^ MixBits(index + 0x632BE59BD9B4E019ULL))) {}

    /// The next 64 random bits.
    std::uint64_t NextBits() {
        state_ += 0x9E3779B97F4A7C15ULL;
        return MixBits(state_);
    }

    /// Uniform in [0, 1), a multiple of 2^-53.
    double Uniform() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

  private:
    std::uint64_t state_;
};
