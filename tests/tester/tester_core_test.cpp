// The tester's Win32-free part: reading a call text back into its thirteen values, fitting the context's area
// to the canvas, line widths, the tilt needle, the calls received, and a call written back as a stroke sample.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tester/received_calls.h"
#include "tester/call_values.h"
#include "tester/canvas_geometry.h"
#include "tester/stroke_record.h"
#include "text/bounded_text.h"

namespace {

TEST(TesterCallText, ReadsTheThirteenValuesOfTheHandlersCallsOnly) {
    CallValues values;
    ASSERT_EQ(1, parse_call_text("h(0,1,22400,-14000,0.00000,0.50049,\"\",1800,800,359.9,\"\",\"\",\"\")",
                                 "h", values));
    const double expected[] = {0, 1, 22400, -14000, 0, 0.50049, 0, 1800, 800, 359.9, 0, 0, 0};
    const int present[] = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < call_argument_count; i++) {
        EXPECT_EQ(expected[i], values.number[i]) << i;
        EXPECT_EQ(present[i], values.present[i]) << i;
    }

    const char* refused[] = {
        "hh(0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\")",  // another name that begins with it
        "g(0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\")",   // another name
        "h(0,1,2,3,4,5,6,7,8,9,\"\",\"\")",        // twelve values
        "h(0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\",1)", // fourteen
        "h(0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\") ",  // something after the call
        "h(0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\"",    // unclosed
        "h(0,1,2,3,4,5,6,7,8,1.,\"\",\"\",\"\")",  // a point without digits
        "h(0,1,2,3,4,5,6,7,8,-,\"\",\"\",\"\")",   // a minus alone
        "h(+0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\")",  // a plus
        "h(0, 1,2,3,4,5,6,7,8,9,\"\",\"\",\"\")",  // a blank
        "h(0,,2,3,4,5,6,7,8,9,\"\",\"\",\"\")",    // an empty place without quotes
        "h",
        "",
    };
    for (const char* text : refused) {
        values.present[0] = 1;
        EXPECT_EQ(0, parse_call_text(text, "h", values)) << text;
        EXPECT_EQ(0, values.present[0]) << text;
    }
    EXPECT_EQ(0, parse_call_text("(0,1,2,3,4,5,6,7,8,9,\"\",\"\",\"\")", "", values));
}

// Each number is read as the nearest double, as strtod reads it: the plug-in's texts and numbers of every
// length up to 19 digits and 19 places, halfway cases between two doubles among them. Longer ones are not read.
TEST(TesterCallText, ReadsEachNumberAsTheNearestDouble) {
    auto read_first = [](const std::string& number, double& value) {
        CallValues values;
        const std::string text = "h(" + number + ",1,2,3,4,5,6,7,8,9,\"\",\"\",\"\")";
        const int read = parse_call_text(text.c_str(), "h", values);
        value = values.number[0];
        return read;
    };
    std::vector<std::string> numbers = {"0",
                                        "-0",
                                        "0.00000",
                                        "-0.00000",
                                        "0.50196",
                                        "-2147483648.00000",
                                        "4294967295",
                                        "359.9",
                                        "-0.5",
                                        "0.00001",
                                        "1.000000000000000000",
                                        "9999999999999999999",
                                        "0.0000000000000000001",
                                        "9007199254740993",
                                        "9007199254740995",
                                        "18014398509481985",
                                        "0.1",
                                        "2.2250738585072014"};
    uint64_t state = 88172645463325252u;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::string digits = std::to_string(state >> (state % 40));
        digits = digits.substr(0, 1 + state % 19);
        const size_t places = (state >> 20) % (digits.size() + 1);
        std::string number = places == digits.size() ? "0." + digits
                             : places == 0           ? digits
                                                     : digits.substr(0, digits.size() - places) + "." +
                                                 digits.substr(digits.size() - places);
        numbers.push_back((state >> 40) & 1 ? "-" + number : number);
    }
    for (const std::string& number : numbers) {
        double value;
        ASSERT_EQ(1, read_first(number, value)) << number;
        const double expected = std::strtod(number.c_str(), nullptr);
        ASSERT_EQ(std::bit_cast<uint64_t>(expected), std::bit_cast<uint64_t>(value)) << number;
    }
    for (const char* longer : {"12345678901234567890", "0.12345678901234567890", "0.00000000000000000001",
                               "1.00000000000000000000"}) {
        double value;
        EXPECT_EQ(0, read_first(longer, value)) << longer;
    }
}

TEST(TesterCanvas, FitsTheContextsAreaAndMapsPositionsInItsDirection) {
    const CanvasRect area = {10, 20, 400, 400};
    const CanvasRect wide = fit_paper(44800, 28000, area); // 8:5
    EXPECT_EQ(10, wide.left);
    EXPECT_EQ(95, wide.top);
    EXPECT_EQ(400, wide.width);
    EXPECT_EQ(250, wide.height);
    const CanvasRect tall = fit_paper(1000, -2000, area); // mouse mode: the sign only says which way Y runs
    EXPECT_EQ(110, tall.left);
    EXPECT_EQ(200, tall.width);
    EXPECT_EQ(400, tall.height);
    EXPECT_EQ(area.width, fit_paper(0, 5, area).width);

    struct Case {
        int32_t extent_y;
        double x, y;
        int expected_x, expected_y;
    };
    const Case cases[] = {
        {28000, 0, 0, 10, 344},         // tablet units, Y up: the origin at the bottom left
        {28000, 44800, 28000, 409, 95}, // the far corner at the top right
        {28000, 22400, 14000, 210, 220},
        {-28000, 0, 0, 10, 95}, // screen pixels, Y down: the origin at the top left
        {-28000, 44800, 28000, 409, 344},
    };
    for (const Case& c : cases) {
        const CanvasMap map = {44800, c.extent_y, wide};
        CanvasPoint point;
        ASSERT_EQ(1, map_position(map, c.x, c.y, point));
        EXPECT_EQ(c.expected_x, point.x) << c.extent_y << " " << c.x << "," << c.y;
        EXPECT_EQ(c.expected_y, point.y) << c.extent_y << " " << c.x << "," << c.y;
    }
    CanvasPoint point;
    EXPECT_EQ(0, map_position(CanvasMap{0, 28000, wide}, 1, 1, point));
}

CallValues call(const char* text) {
    CallValues values;
    EXPECT_EQ(1, parse_call_text(text, "h", values)) << text;
    return values;
}

TEST(TesterCanvas, WidthFollowsPressureAndTheNeedleTheTilt) {
    struct Case {
        const char* text;
        int width;
    };
    const Case widths[] = {
        {"h(0,0,1,1,0,0.00000,\"\",0,900,0,\"\",\"\",\"\")", 0}, // hovering
        {"h(0,1,1,1,0,0.05000,\"\",0,900,0,\"\",\"\",\"\")", 3},
        {"h(0,1,1,1,0,0.50049,\"\",0,900,0,\"\",\"\",\"\")", 7},
        {"h(0,1,1,1,0,1.00000,\"\",0,900,0,\"\",\"\",\"\")", 12},
        {"h(0,1,1,1,0,3.00000,\"\",0,900,0,\"\",\"\",\"\")", 12},
        {"h(0,1,1,1,0,\"\",\"\",0,900,0,\"\",\"\",\"\")", 2}, // no pressure reported, a button down
        {"h(0,0,1,1,0,\"\",\"\",0,900,0,\"\",\"\",\"\")", 0},
    };
    for (const Case& c : widths)
        EXPECT_EQ(c.width, stroke_width(call(c.text))) << c.text;

    struct NeedleCase {
        const char* text;
        int dx, dy;
    };
    const NeedleCase needles[] = {
        {"h(0,1,1,1,0,1,\"\",0,900,0,\"\",\"\",\"\")", 0, -6},    // upright: a stub pointing up
        {"h(0,1,1,1,0,1,\"\",900,0,0,\"\",\"\",\"\")", 40, 0},    // lying flat towards the right
        {"h(0,1,1,1,0,1,\"\",1800,450,0,\"\",\"\",\"\")", 0, 23}, // half way, towards the bottom
    };
    for (const NeedleCase& c : needles) {
        CanvasPoint end;
        ASSERT_EQ(1, needle_end(call(c.text), CanvasPoint{100, 100}, end)) << c.text;
        EXPECT_EQ(100 + c.dx, end.x) << c.text;
        EXPECT_EQ(100 + c.dy, end.y) << c.text;
    }
    CanvasPoint end;
    EXPECT_EQ(0, needle_end(call("h(0,1,1,1,0,1,\"\",\"\",\"\",0,\"\",\"\",\"\")"), CanvasPoint{0, 0}, end));
    EXPECT_NE(cursor_colour(0), cursor_colour(1));
    EXPECT_NE(cursor_colour(1), cursor_colour(2));
}

TEST(TesterReceivedCalls, KeepsCallsInOrderUntilFullAndCountsThemAll) {
    received_calls_clear();
    EXPECT_EQ(nullptr, received_calls_first());
    received_calls_add("a(1)");
    received_calls_add("b(2)");
    ASSERT_STREQ("a(1)", received_calls_first());
    ASSERT_STREQ("b(2)", received_calls_next(received_calls_first()));
    EXPECT_EQ(nullptr, received_calls_next(received_calls_next(received_calls_first())));

    // Texts of a megabyte less its NUL: eight fill the record but for the first two; the ninth is only counted.
    const std::string big(1024 * 1024 - 1, 'x');
    int kept = 0;
    for (int i = 0; i < 8; i++)
        kept += received_calls_add(big.c_str());
    EXPECT_EQ(7, kept);
    EXPECT_EQ(10, received_calls_count());
    EXPECT_EQ(9, received_calls_kept());
    received_calls_clear();
    EXPECT_EQ(0, received_calls_count());
    EXPECT_EQ(nullptr, received_calls_first());
}

// The pressure as the plug-in writes it (its own formatter, five places of word / max), read back as the
// tester reads it: every word of these maxima comes back exactly, up to the largest the record relies on.
TEST(TesterStroke, PressureWordsComeBackExactlyFromTheCallTextUpToTheExactMaximum) {
    const uint32_t maxima[] = {1, 1023, 2047, 8191, 32767, 65535, 65536, 99999, stroke_exact_max};
    auto recovered = [](int32_t word, uint32_t max) {
        char ratio[32];
        char* end = put_ratio(ratio, ratio + sizeof ratio - 1, word, max, 5);
        *end = '\0';
        const std::string text = "h(1,0,10,20,\"\"," + std::string(ratio) + ",\"\",0,0,\"\",\"\",\"\",\"\")";
        CallValues values;
        if (!parse_call_text(text.c_str(), "h", values))
            return int32_t{-1};
        return stroke_word(values, argument_pressure, max);
    };
    for (uint32_t max : maxima) {
        int wrong = 0;
        for (uint32_t word = 0; word <= max; word++)
            wrong += recovered(static_cast<int32_t>(word), max) != static_cast<int32_t>(word);
        EXPECT_EQ(0, wrong) << "max " << max;
    }
    // Past it, five places no longer tell neighbouring words apart.
    EXPECT_NE(123457, recovered(123457, 300000));
}

TEST(TesterStroke, WritesOneSampleLineOfTheVirtualTabletsStrokeFile) {
    const StrokeAxes axes = {1023, 1023, 0};
    struct Case {
        const char* call;
        unsigned time;
        const char* line; // "" none
    } cases[] = {
        {"h(1,1,22400,13940,\"\",0.50049,\"\",900,1000,\"\",\"\",\"\",\"\")", 0,
         "0 1 1 22400 13940 0 512 0 900 1000 0\n"},
        // Z below zero, the tablet's Y below zero, the largest buttons word, twist in degrees
        {"h(0,4294967295,-5,-14000,-1.00000,1.00000,\"\",3599,-900,359.9,\"\",\"\",\"\")", 2147483647,
         "2147483647 0 4294967295 -5 -14000 -1023 1023 0 3599 -900 3599\n"},
        // No position: not a sample
        {"h(0,0,\"\",10,0.0,0.0,\"\",0,0,0.0,\"\",\"\",\"\")", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CallValues values;
        ASSERT_EQ(1, parse_call_text(c.call, "h", values));
        char line[stroke_line_size];
        const int length = stroke_line(values, c.time, axes, line, stroke_line_size);
        EXPECT_EQ(c.line, std::string(line));
        EXPECT_EQ(static_cast<int>(std::string(c.line).size()), length);
    }
    // A buffer one byte short of the line and its NUL: nothing written.
    CallValues values;
    ASSERT_EQ(1, parse_call_text(cases[0].call, "h", values));
    char line[stroke_line_size];
    const int whole = static_cast<int>(std::string(cases[0].line).size());
    EXPECT_EQ(0, stroke_line(values, 0, axes, line, whole));
    EXPECT_EQ("", std::string(line));
    EXPECT_EQ(whole, stroke_line(values, 0, axes, line, whole + 1));
}

} // namespace
