#pragma once
// The one seedable random source: with the same seed and input a run is the same run.
#include <cstdint>
#include <random>

namespace fx {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed) { gen_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }
    /// Integer in [lo, hi): the upper end is excluded; lo when hi <= lo.
    int Range(int lo, int hi) {
        if (hi <= lo) return lo;
        std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
        return static_cast<int>(lo + static_cast<std::int64_t>(Next64() % span));
    }
    /// Float in [lo, hi]: both ends included.
    float Range(float lo, float hi) {
        double u = static_cast<double>(gen_()) / static_cast<double>(std::mt19937::max());
        return static_cast<float>(lo + (hi - lo) * u);
    }
    /// Float in [0, 1].
    float value() { return Range(0.0f, 1.0f); }

  private:
    std::uint64_t Next64() { return (static_cast<std::uint64_t>(gen_()) << 32) | gen_(); }
    std::mt19937 gen_;
};

} // namespace fx
