#include "text/bounded_text.h"

#include <bit>
#include <charconv>
#include <cstring>

char text_buffer[text_buffer_size];
char field_buffer[field_buffer_size];

void text_start(TextBuilder& text, char* buffer, int capacity) {
    text.buffer = buffer;
    text.capacity = capacity;
    text.length = 0;
    text.overflowed = 0;
    if (capacity > 0)
        buffer[0] = '\0';
}

int text_append(TextBuilder& text, const char* bytes, int count) {
    if (count < 0 || text.capacity - text.length - 1 < count) {
        text.overflowed = 1;
        return 0;
    }
    std::memcpy(text.buffer + text.length, bytes, static_cast<size_t>(count));
    text.length += count;
    text.buffer[text.length] = '\0';
    return 1;
}

int text_append_string(TextBuilder& text, const char* string, int limit) {
    const void* end = std::memchr(string, '\0', static_cast<size_t>(limit));
    int count = end ? static_cast<int>(static_cast<const char*>(end) - string) : limit;
    return text_append(text, string, count);
}

static char* put_result(std::to_chars_result result) {
    return result.ec == std::errc() ? result.ptr : nullptr;
}

char* put_unsigned(char* first, char* last, uint32_t value) {
    return put_result(std::to_chars(first, last, value));
}

char* put_signed(char* first, char* last, int32_t value) {
    return put_result(std::to_chars(first, last, value));
}

namespace {

constexpr int largest_digits = 9;
constexpr uint32_t powers_of_ten[largest_digits + 1] = {1,      10,      100,      1000,      10000,
                                                        100000, 1000000, 10000000, 100000000, 1000000000};
// A double's significand: 53 bits, the leading one included.
constexpr int significand_bits = 53;
constexpr uint64_t significand_end = uint64_t{1} << significand_bits;

// An unsigned integer of up to 128 bits in 32-bit limbs, least significant first. The largest number held is a
// 32-bit word shifted left by at most 84 bits.
constexpr int wide_limbs = 4;
constexpr int limb_bits = 32;
constexpr int word_bits = 64;
// A 64-bit value shifted left by less than a limb spans this many limbs.
constexpr int shifted_limbs = 3;
struct Wide {
    uint32_t limb[wide_limbs];
};

Wide wide_shifted(uint64_t value, int shift) {
    Wide number{};
    const int whole = shift / limb_bits;
    const int part = shift % limb_bits;
    const uint64_t low = value << part;
    const uint64_t high = part ? value >> (word_bits - part) : 0;
    const uint32_t pieces[shifted_limbs] = {
        static_cast<uint32_t>(low), static_cast<uint32_t>(low >> limb_bits), static_cast<uint32_t>(high)};
    for (int i = 0; i < shifted_limbs && whole + i < wide_limbs; ++i)
        number.limb[whole + i] = pieces[i];
    return number;
}

// Divides in place; returns the remainder.
uint32_t wide_divide(Wide& number, uint32_t divisor) {
    uint64_t remainder = 0;
    for (int i = wide_limbs - 1; i >= 0; --i) {
        const uint64_t part = (remainder << limb_bits) | number.limb[i];
        number.limb[i] = static_cast<uint32_t>(part / divisor);
        remainder = part % divisor;
    }
    return static_cast<uint32_t>(remainder);
}

// Multiplies in place; the product must fit.
void wide_multiply(Wide& number, uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < wide_limbs; ++i) {
        const uint64_t part = static_cast<uint64_t>(number.limb[i]) * factor + carry;
        number.limb[i] = static_cast<uint32_t>(part);
        carry = part >> limb_bits;
    }
}

int wide_bit(const Wide& number, int index) {
    return static_cast<int>((number.limb[index / limb_bits] >> (index % limb_bits)) & 1);
}

// 1 when any of the lowest `count` bits is set.
int wide_any_below(const Wide& number, int count) {
    for (int i = 0; i < count / limb_bits; ++i)
        if (number.limb[i])
            return 1;
    const int part = count % limb_bits;
    return part && (number.limb[count / limb_bits] & ((uint32_t{1} << part) - 1)) ? 1 : 0;
}

// The 64 bits from bit `start` up.
uint64_t wide_bits_from(const Wide& number, int start) {
    uint64_t bits = 0;
    for (int i = 0; i < word_bits; i += limb_bits) {
        const int at = start + i;
        uint64_t piece = 0;
        if (at / limb_bits < wide_limbs) {
            piece = number.limb[at / limb_bits] >> (at % limb_bits);
            if (at % limb_bits && at / limb_bits + 1 < wide_limbs)
                piece |= static_cast<uint64_t>(number.limb[at / limb_bits + 1])
                         << (limb_bits - at % limb_bits);
            piece = static_cast<uint32_t>(piece);
        }
        bits |= piece << i;
    }
    return bits;
}

// floor(magnitude * 2^shift / divisor), and the remainder.
uint64_t shifted_quotient(uint32_t magnitude, int shift, uint32_t divisor, uint32_t& remainder) {
    Wide number = wide_shifted(magnitude, shift);
    remainder = wide_divide(number, divisor);
    return wide_bits_from(number, 0);
}

// magnitude / divisor (magnitude above 0) rounded to the nearest double, ties to even: the double is
// significand * 2^-exponent, and the result is round(that * 10^digits), ties to even, as the C runtime's
// "%.Nf" rounds the double's exact value.
uint64_t exact_units(uint32_t magnitude, uint32_t divisor, int digits) {
    // magnitude * 2^exponent / divisor lies in [2^52, 2^54) with this exponent (21 to 84): one step back when
    // it reached 2^53.
    int exponent = significand_bits + std::bit_width(divisor) - std::bit_width(magnitude);
    uint32_t remainder;
    uint64_t significand = shifted_quotient(magnitude, exponent, divisor, remainder);
    if (significand >= significand_end) {
        --exponent;
        significand = shifted_quotient(magnitude, exponent, divisor, remainder);
    }
    // Round to nearest. A tie cannot occur: the quotient would be an odd number of 54 significant bits over a
    // power of two, and in lowest terms its numerator is below 2^32. Nor can rounding up reach 2^53: that needs
    // 0 < |2^53 * divisor - magnitude * 2^exponent| < divisor / 2, and the difference is a multiple of
    // 2^min(exponent, 53), above divisor / 2 with this exponent.
    if (2 * static_cast<uint64_t>(remainder) > divisor)
        ++significand;

    // significand * 10^digits < 2^83; its lowest `exponent` bits are the fraction of a unit.
    Wide scaled = wide_shifted(significand, 0);
    wide_multiply(scaled, powers_of_ten[digits]);
    uint64_t units = wide_bits_from(scaled, exponent);
    const int half = wide_bit(scaled, exponent - 1);
    if (half && (wide_any_below(scaled, exponent - 1) || (units & 1)))
        ++units;
    return units;
}

} // namespace

char* put_ratio(char* first, char* last, int32_t word, uint32_t divisor, int digits) {
    if (divisor == 0 || digits < 0 || digits > largest_digits)
        return nullptr;
    const uint64_t scale = powers_of_ten[digits];
    const uint32_t magnitude = word < 0 ? 0 - static_cast<uint32_t>(word) : static_cast<uint32_t>(word);
    const uint64_t scaled = magnitude * scale; // below 2^31 * 10^9 < 2^62
    uint64_t units = scaled / divisor;
    const uint64_t twice_remainder = 2 * (scaled % divisor);
    // The double quotient lies within (scaled / divisor) * 2^-53 units of the exact one, which lies
    // from_halfway / (2 * divisor) units from halfway between two outputs. Unless it is that close to halfway
    // (with a margin of 2: from_halfway * 2^51 > scaled), both round to the same output. Else the double
    // decides, worked out exactly.
    const uint64_t from_halfway =
        twice_remainder > divisor ? twice_remainder - divisor : divisor - twice_remainder;
    if (from_halfway > scaled >> 51) {
        if (twice_remainder > divisor)
            ++units;
    } else {
        units = exact_units(magnitude, divisor, digits);
    }

    char* position = first;
    if (word < 0) {
        if (position == last)
            return nullptr;
        *position++ = '-';
    }
    position = put_result(std::to_chars(position, last, units / scale));
    if (position == nullptr || digits == 0)
        return position;
    if (last - position < 1 + digits)
        return nullptr;
    *position++ = '.';
    uint64_t fraction = units % scale;
    for (int place = digits - 1; place >= 0; --place) {
        position[place] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return position + digits;
}

static int finish(char* out, std::to_chars_result result) {
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - out);
}

int format_unsigned(char* out, uint32_t value) {
    return finish(out, std::to_chars(out, out + number_field_size - 1, value));
}

int format_signed(char* out, int32_t value) {
    return finish(out, std::to_chars(out, out + number_field_size - 1, value));
}
