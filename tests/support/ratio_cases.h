// Quotients word / divisor that lie next to halfway between two outputs of put_ratio, found by solving rather
// than by search: the remainder of word * 10^digits by the divisor is made the reachable value nearest
// divisor / 2 (exactly divisor / 2 where reachable, an exact tie, where the double's own rounding decides).
// The differential test and the long sweep (bench/ratio_sweep.cpp) draw their pairs from it.
#pragma once

#include <cstdint>
#include <numeric>

inline uint64_t ratio_xorshift(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Inverse of `value` modulo `modulus` (coprime, modulus above 1).
inline uint64_t inverse_modulo(uint64_t value, uint64_t modulus) {
    int64_t a = static_cast<int64_t>(value % modulus), b = static_cast<int64_t>(modulus), x = 1, y = 0;
    while (b != 0) {
        const int64_t q = a / b;
        int64_t t = a - q * b;
        a = b;
        b = t;
        t = x - q * y;
        x = y;
        y = t;
    }
    const int64_t m = static_cast<int64_t>(modulus);
    return static_cast<uint64_t>(((x % m) + m) % m);
}

// The non-negative word whose remainder is the `offset`-th reachable value from the one at or just below
// divisor / 2 (offset -1 to 2), the `multiple`-th such word (clamped to the largest below 2^31). 1 and the word,
// or 0 when there is none (every quotient whole at these places, or no such word below 2^31).
inline int near_halfway_word(uint32_t divisor, int digits, int offset, uint64_t multiple, int32_t& word) {
    uint64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    const uint64_t step = std::gcd(scale, static_cast<uint64_t>(divisor));
    const uint64_t modulus = divisor / step; // word * (scale / step) = remainder / step (mod modulus)
    if (modulus == 1)
        return 0;
    const uint64_t below_half = divisor / 2 / step * step;
    const int64_t remainder = static_cast<int64_t>(below_half) + offset * static_cast<int64_t>(step);
    if (remainder < 0 || remainder >= static_cast<int64_t>(divisor))
        return 0;
    const uint64_t inverse = inverse_modulo(scale / step % modulus, modulus);
    const uint64_t smallest = static_cast<uint64_t>(remainder) / step % modulus * inverse % modulus;
    if (smallest > INT32_MAX)
        return 0;
    const uint64_t largest_multiple = (INT32_MAX - smallest) / modulus;
    word = static_cast<int32_t>(smallest +
                                (multiple < largest_multiple ? multiple : largest_multiple) * modulus);
    return 1;
}
