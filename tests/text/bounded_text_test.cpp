#include "text/bounded_text.h"

#include <gtest/gtest.h>
#include <string>

TEST(BoundedText, AppendThatDoesNotFitWholeAppendsNothing) {
    char buffer[8];
    TextBuilder text;
    text_start(text, buffer, sizeof buffer);
    EXPECT_EQ(1, text_append_literal(text, "abcd"));
    EXPECT_EQ(0, text_append_literal(text, "efgh")); // 8 bytes with the terminator: one too many
    EXPECT_EQ(1, text.overflowed);
    EXPECT_EQ(std::string("abcd"), buffer);
    EXPECT_EQ(1, text_append_literal(text, "efg"));
    EXPECT_EQ(std::string("abcdefg"), buffer);
    EXPECT_EQ(7, text.length);
}

TEST(BoundedText, WholeNumbers) {
    char out[number_field_size];
    EXPECT_EQ(10, format_unsigned(out, 4294967295u));
    EXPECT_EQ(std::string("4294967295"), out);
    EXPECT_EQ(11, format_signed(out, -2147483647 - 1));
    EXPECT_EQ(std::string("-2147483648"), out);
    EXPECT_EQ(1, format_signed(out, 0));
    EXPECT_EQ(std::string("0"), out);

    char tight[3];
    EXPECT_EQ(nullptr, put_signed(tight, tight + sizeof tight, -100));
    char* end = put_signed(tight, tight + sizeof tight, -99);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(std::string("-99"), std::string(tight, end));
}

// Worked examples, the quotients that are exactly halfway between two outputs among them: there the double's
// own rounding of the quotient decides, and then its exact binary value, ties to even.
TEST(BoundedText, RatioWritesTheRoundedDoubleQuotient) {
    struct Case {
        int32_t word;
        uint32_t divisor;
        int digits;
        const char* expected;
    } cases[] = {
        {128, 255, 5, "0.50196"},
        {-256, 511, 5, "-0.50098"},
        {0, 7, 5, "0.00000"},
        {-1, 300000, 5, "-0.00000"},
        {3599, 10, 1, "359.9"},
        {-5, 10, 1, "-0.5"},
        {-2147483647 - 1, 1, 5, "-2147483648.00000"},
        {2147483647, 3, 0, "715827882"},
        // 0.000005 exactly; its double lies above (0.0000050000000000000004...): up.
        {1, 200000, 5, "0.00001"},
        // 0.000245 exactly; its double lies below (0.00024499999999999999...): down.
        {49, 200000, 5, "0.00024"},
        {-49, 200000, 5, "-0.00024"},
        // 1/64 = 0.015625 and 3/64 = 0.046875 are doubles exactly: ties, to the even last digit.
        {1, 64, 5, "0.01562"},
        {3, 64, 5, "0.04688"},
        {-1, 64, 5, "-0.01562"},
        // 2147483647 / 4294967295 = 0.5 + 2^-33: far from any halfway at five places.
        {2147483647, 4294967295u, 5, "0.50000"},
        // 0.5 and 2.5 exactly at no places: ties to even.
        {1, 2, 0, "0"},
        {5, 2, 0, "2"},
        {-7, 2, 0, "-4"},
    };
    char out[number_field_size];
    for (const Case& c : cases) {
        char* end = put_ratio(out, out + sizeof out, c.word, c.divisor, c.digits);
        ASSERT_NE(nullptr, end) << c.word << "/" << c.divisor;
        EXPECT_EQ(std::string(c.expected), std::string(out, end)) << c.word << "/" << c.divisor;
    }
}

TEST(BoundedText, RatioRefusesWhatItCannotWrite) {
    char out[number_field_size];
    EXPECT_EQ(nullptr, put_ratio(out, out + sizeof out, 1, 0, 5));
    EXPECT_EQ(nullptr, put_ratio(out, out + sizeof out, 1, 3, 10));
    EXPECT_EQ(nullptr, put_ratio(out, out + sizeof out, 1, 3, -1));
    // "-0.33333" is 8 bytes: every shorter range is refused, at the sign, the whole part or the fraction.
    for (int room = 0; room < 8; ++room)
        EXPECT_EQ(nullptr, put_ratio(out, out + room, -1, 3, 5)) << room;
    char* end = put_ratio(out, out + 8, -1, 3, 5);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(std::string("-0.33333"), std::string(out, end));
}
