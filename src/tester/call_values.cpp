#include "tester/call_values.h"

#include <bit>
#include <cstdint>
#include <cstring>

// The numbers read exactly: at most this many digits after the leading zeros, and at most this many places
// (10^19 < 2^64). The plug-in writes at most 15 digits and 5 places.
constexpr int longest_digits = 19;
constexpr int double_fraction_bits = 52;
constexpr int double_exponent_bias = 1023;
constexpr uint64_t top_bit = uint64_t{1} << 63;

// The double nearest to digits / 10^places (ties to even), negated when `negative`: worked out in integers, so
// that it is the same double whatever the x87's precision. digits / 10^places lies between 10^-19 and 10^19,
// where every double is normal.
static double nearest_double(uint64_t digits, int places, int negative) {
    const uint64_t sign = negative ? top_bit : 0;
    if (digits == 0)
        return std::bit_cast<double>(sign);
    uint64_t divisor = 1;
    for (int i = 0; i < places; ++i)
        divisor *= 10;
    // The quotient as quotient * 2^exponent plus remainder / divisor of the last place, the quotient widened
    // bit by bit to 64 significant bits.
    uint64_t quotient = digits / divisor;
    uint64_t remainder = digits % divisor;
    int exponent = 0;
    while (quotient < top_bit) {
        quotient <<= 1;
        --exponent;
        if (remainder >= divisor - remainder) { // 2 * remainder >= divisor, without overflow
            remainder -= divisor - remainder;
            quotient |= 1;
        } else {
            remainder <<= 1;
        }
    }
    // Keep 53 bits, rounding the 11 below and the remainder to nearest, ties to even.
    constexpr int dropped_bits = 63 - double_fraction_bits;
    constexpr uint64_t dropped_mask = (uint64_t{1} << dropped_bits) - 1;
    constexpr uint64_t half = uint64_t{1} << (dropped_bits - 1);
    const uint64_t dropped = quotient & dropped_mask;
    uint64_t significand = quotient >> dropped_bits;
    exponent += dropped_bits;
    if (dropped > half || (dropped == half && (remainder != 0 || (significand & 1))))
        ++significand;
    if (significand >> (double_fraction_bits + 1)) {
        significand >>= 1;
        ++exponent;
    }
    const uint64_t biased = static_cast<uint64_t>(exponent + double_fraction_bits + double_exponent_bias);
    return std::bit_cast<double>(sign | biased << double_fraction_bits |
                                 (significand & ((uint64_t{1} << double_fraction_bits) - 1)));
}

// One number as the plug-in writes it: [-]digits[.digits]. Returns the end of it, or null; a number of more
// digits or places than longest_digits is not read.
static const char* read_number(const char* at, double& number) {
    const char* end = at;
    const int negative = *end == '-';
    if (negative)
        end++;
    uint64_t digits = 0;
    int significant = 0;
    int places = 0;
    int seen = 0;
    int in_fraction = 0;
    for (;; end++) {
        if (*end == '.' && !in_fraction && seen) {
            in_fraction = 1;
            if (end[1] < '0' || end[1] > '9')
                return nullptr;
            continue;
        }
        if (*end < '0' || *end > '9')
            break;
        seen = 1;
        places += in_fraction;
        if (digits == 0 && *end == '0')
            continue;
        if (++significant > longest_digits || places > longest_digits)
            return nullptr;
        digits = digits * 10 + static_cast<uint64_t>(*end - '0');
    }
    if (!seen || places > longest_digits)
        return nullptr;
    number = nearest_double(digits, places, negative);
    return end;
}

int parse_call_text(const char* text, const char* handler_name, CallValues& values) {
    std::memset(&values, 0, sizeof values);
    if (!text || !handler_name || !*handler_name)
        return 0;
    const size_t name_length = std::strlen(handler_name);
    if (std::strncmp(text, handler_name, name_length) != 0 || text[name_length] != '(')
        return 0;
    const char* at = text + name_length + 1;
    for (int i = 0; at && i < call_argument_count; i++) {
        if (i > 0 && *at++ != ',')
            at = nullptr;
        else if (at[0] == '"' && at[1] == '"')
            at += 2;
        else if ((at = read_number(at, values.number[i])) != nullptr)
            values.present[i] = 1;
    }
    if (at && at[0] == ')' && at[1] == '\0')
        return 1;
    std::memset(&values, 0, sizeof values);
    return 0;
}
