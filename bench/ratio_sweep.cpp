// A long differential run of put_ratio against the C library's snprintf("%.*f") of the double quotient, for a
// count of pairs given on the command line (10^8 by default): a quarter of every size, a quarter of
// tablet-sized words and divisors, half solved to lie next to halfway between two outputs (ratio_cases.h).
// Mostly five places, as the axes are written, and one, as the twist is, and now and then any of 0 to 9.
// Prints the pairs compared, the exact ties among them, the seconds taken and each mismatch (the first 20);
// exits 1 on a mismatch. Not part of the test command: tools/ratio-sweep.sh runs it once.
//   ratio_sweep [PAIRS] [SEED]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ratio_cases.h"
#include "text/bounded_text.h"

namespace {

constexpr int reference_size = 64;
constexpr long long default_pairs = 100000000;
constexpr long long mismatches_shown = 20;

int32_t magnitude_word(uint64_t bits) {
    return static_cast<int32_t>(static_cast<uint32_t>(bits) >> (bits >> 59));
}

} // namespace

int main(int argc, char** argv) {
    const long long pairs = argc > 1 ? std::atoll(argv[1]) : default_pairs;
    uint64_t state = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 88172645463325252u;
    if (state == 0)
        state = 1;
    char out[number_field_size];
    char reference[reference_size];
    long long mismatches = 0;
    long long ties = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long i = 0; i < pairs; ++i) {
        const uint64_t bits = ratio_xorshift(state);
        const uint64_t more = ratio_xorshift(state);
        const int digits = (i % 8 == 7) ? static_cast<int>(more % 10) : (i % 8 == 3) ? 1 : 5;
        uint32_t divisor;
        int32_t word;
        switch (i % 4) {
        case 0: // every size
            divisor = static_cast<uint32_t>(bits >> 32) >> (more % 32);
            word = static_cast<int32_t>(bits);
            break;
        case 1: // tablet-sized
            divisor = static_cast<uint32_t>(bits % 70000);
            word = static_cast<int32_t>((bits >> 32) % 140001) - 70000;
            break;
        default: { // next to halfway; divisors with 2^6 among their factors half the time, for exact ties
            divisor = static_cast<uint32_t>(bits >> 32) >> (more % 32);
            if (i % 4 == 2)
                divisor = divisor << 6 ? divisor << 6 : 64;
            if (!near_halfway_word(divisor, digits, static_cast<int>(more >> 32) % 4 - 1,
                                   (more >> 40) % 4 == 0 ? UINT64_MAX : (more >> 40) % 1000, word))
                word = magnitude_word(more);
            if (bits & 1)
                word = -word;
        }
        }
        if (divisor == 0)
            divisor = 1;
        uint64_t scale = 1;
        for (int d = 0; d < digits; ++d)
            scale *= 10;
        const uint64_t magnitude = word < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(word)) : word;
        ties += 2 * (magnitude * scale % divisor) == divisor;

        char* end = put_ratio(out, out + sizeof out, word, divisor, digits);
        const int length = std::snprintf(reference, sizeof reference, "%.*f", digits,
                                         static_cast<double>(word) / static_cast<double>(divisor));
        if (end == nullptr || end - out != length ||
            std::memcmp(out, reference, static_cast<size_t>(length)) != 0) {
            if (++mismatches <= mismatches_shown)
                std::printf("mismatch: %d / %u at %d places: put_ratio %.*s, snprintf %s\n", word, divisor,
                            digits, end ? static_cast<int>(end - out) : 9, end ? out : "<refused>",
                            reference);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld pairs compared in %.1f s (%lld exact ties among them): %lld mismatches\n", pairs,
                seconds, ties, mismatches);
    return mismatches == 0 ? 0 : 1;
}
