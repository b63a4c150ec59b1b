#pragma once
// Arithmetic on values that come from the saved progress: a stored number may be anything an
// edited or old file holds (myCoin 2147483647, level 2147483647), so sums and products on them
// saturate at the ends of int instead of overflowing.
#include <cmath>
#include <cstdint>
#include <limits>

namespace fx {

/// `v` clamped to int's range.
constexpr int SatInt(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}
/// A float or double truncated toward zero and clamped to int's range; NaN gives 0.
inline int SatInt(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}
inline int SatInt(float v) {
    return SatInt(static_cast<double>(v));
}
/// a + b, saturated.
constexpr int SatAdd(int a, std::int64_t b) {
    // |b| is at most 2^63: clamp it first so that the 64-bit sum cannot overflow.
    constexpr std::int64_t big = std::int64_t{1} << 40;
    return SatInt(std::int64_t{a} + (b < -big ? -big : b > big ? big : b));
}
/// a - b, saturated.
constexpr int SatSub(int a, std::int64_t b) {
    return SatAdd(a, b == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max()
                                                                   : -b);
}
/// The product of the factors, saturated at int's range (exact in between).
constexpr int SatMul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return SatInt(r);
}
template <class... Rest> constexpr int SatMul(std::int64_t a, std::int64_t b, Rest... rest) {
    return SatMul(SatMul(a, b), static_cast<std::int64_t>(rest)...);
}

} // namespace fx
