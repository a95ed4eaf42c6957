// put_ratio against the C library's snprintf("%.*f") of the double quotient, byte for byte: the edges of both
// words, quotients found next to halfway between two outputs (exact ties among them, where the double's
// rounding decides), and a random sweep.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ratio_cases.h"
#include "text/bounded_text.h"

namespace {

constexpr int reference_size = 64;

struct Pair {
    int32_t word;
    uint32_t divisor;
};

// 1 when put_ratio writes what snprintf writes; else a failure naming the pair.
::testing::AssertionResult same_as_snprintf(int32_t word, uint32_t divisor, int digits) {
    char out[number_field_size];
    char reference[reference_size];
    const double quotient = static_cast<double>(word) / static_cast<double>(divisor);
    const int reference_length = std::snprintf(reference, sizeof reference, "%.*f", digits, quotient);
    char* end = put_ratio(out, out + sizeof out, word, divisor, digits);
    const std::string written = end ? std::string(out, end) : "<refused>";
    if (written == std::string(reference, static_cast<size_t>(reference_length)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << word << "/" << divisor << " at " << digits << " places: wrote "
                                         << written << ", snprintf " << reference;
}

// The words next to halfway for `divisor` at `digits` places (ratio_cases.h): for each of four remainders
// around divisor / 2 the smallest, the next and the largest word, and their negatives.
void near_halfway_words(uint32_t divisor, int digits, std::vector<Pair>& pairs) {
    for (int offset = -1; offset <= 2; ++offset) {
        for (uint64_t multiple : {uint64_t{0}, uint64_t{1}, UINT64_MAX}) {
            int32_t word;
            if (!near_halfway_word(divisor, digits, offset, multiple, word))
                continue;
            pairs.push_back({word, divisor});
            pairs.push_back({-word, divisor});
        }
    }
}

std::vector<uint32_t> edge_divisors() {
    std::vector<uint32_t> divisors = {1,      3,           7,           255,         511,        1023,
                                      2047,   4095,        8191,        32767,       65535,      3600,
                                      200000, 2147483647u, 2147483649u, 4294967294u, 4294967295u};
    for (int bit = 1; bit < 32; ++bit) {
        divisors.push_back(uint32_t{1} << bit);
        divisors.push_back((uint32_t{1} << bit) - 1);
        divisors.push_back((uint32_t{1} << bit) + 1);
    }
    for (uint64_t power = 10; power <= 1000000000u; power *= 10) {
        divisors.push_back(static_cast<uint32_t>(power));
        divisors.push_back(static_cast<uint32_t>(2 * power));
        divisors.push_back(static_cast<uint32_t>(power - 1));
    }
    return divisors;
}

} // namespace

TEST(RatioReference, EdgeWordsOverEdgeDivisors) {
    std::vector<int32_t> words = {
        0, 1, -1, 2, -2, 5, -5, 9, 10, 99999, 100000, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    for (int bit = 1; bit < 31; ++bit) {
        words.push_back(int32_t{1} << bit);
        words.push_back(-(int32_t{1} << bit));
    }
    for (int64_t power = 10; power <= 1000000000; power *= 10) {
        words.push_back(static_cast<int32_t>(power));
        words.push_back(static_cast<int32_t>(-power));
        words.push_back(static_cast<int32_t>(power / 2));
    }
    for (uint32_t divisor : edge_divisors())
        for (int32_t word : words)
            for (int digits : {0, 1, 5, 9})
                ASSERT_TRUE(same_as_snprintf(word, divisor, digits));
}

// The fixture must reach the quotients that are exactly halfway at five places, where the double decides.
TEST(RatioReference, QuotientsNextToHalfway) {
    uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<uint32_t> divisors = edge_divisors();
    // An exact tie at five places needs a divisor with 2^6 among its factors (10^5 holds only 2^5).
    for (int i = 0; i < 2000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(ratio_xorshift(state) >> (32 + i % 32));
        divisors.push_back(bits | 1);
        if (bits << 6 != 0)
            divisors.push_back(bits << 6);
    }
    int exact_ties = 0;
    for (int digits : {1, 5, 9}) {
        for (uint32_t divisor : divisors) {
            std::vector<Pair> pairs;
            near_halfway_words(divisor, digits, pairs);
            for (const Pair& pair : pairs) {
                ASSERT_TRUE(same_as_snprintf(pair.word, pair.divisor, digits));
                uint64_t scaled = 1;
                for (int d = 0; d < digits; ++d)
                    scaled *= 10;
                scaled *= static_cast<uint64_t>(pair.word < 0 ? -int64_t{pair.word} : pair.word);
                exact_ties += digits == 5 && 2 * (scaled % divisor) == divisor;
            }
        }
    }
    EXPECT_GT(exact_ties, 1000);
}

TEST(RatioReference, RandomSweep) {
    uint64_t state = 88172645463325252u;
    for (int i = 0; i < 1000000; ++i) {
        const uint64_t bits = ratio_xorshift(state);
        // Mostly tablet-sized divisors and words, and some of every size.
        const uint32_t divisor = (i % 4 == 0) ? static_cast<uint32_t>(bits >> 32) >> (bits % 32)
                                              : static_cast<uint32_t>(bits % 70000);
        const int32_t word =
            (i % 3 == 0) ? static_cast<int32_t>(bits) : static_cast<int32_t>(bits % 140001) - 70000;
        if (divisor == 0)
            continue;
        const int digits = (i % 5 == 0) ? 1 : (i % 7 == 0) ? static_cast<int>(bits >> 60) % 10 : 5;
        ASSERT_TRUE(same_as_snprintf(word, divisor, digits));
    }
}
