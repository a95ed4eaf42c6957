// Which part of the desktop mouse mode's positions cover, from what the driver's default contexts state and
// the monitors the system has.
#include <gtest/gtest.h>

#include <climits>

#include "tablet/screen_area.h"

// Beside ScreenArea, where GoogleTest looks for them.
static bool operator==(const ScreenArea& a, const ScreenArea& b) {
    // All four fields must match. The operator<< below prints a failing area as "left,top
    // widthxheight".
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

static std::ostream& operator<<(std::ostream& out, const ScreenArea& a) {
    return out << a.left << "," << a.top << " " << a.width << "x" << a.height;
}

namespace {

// one_monitor and primary hold the same bounds. The two names tell a value's role in a case: the
// virtual screen, or what a context states.
constexpr ScreenArea one_monitor{0, 0, 1024, 768};
constexpr ScreenArea second_right{0, 0, 2048, 768};
// With the second monitor left of the primary, the desktop starts at x = -1024, so its corner is
// not 0,0.
constexpr ScreenArea second_left{-1024, 0, 2048, 768};
constexpr ScreenArea primary{0, 0, 1024, 768};
constexpr ScreenArea nothing{0, 0, 0, 0};

TEST(MappedArea, FromTheDefaultContextsAndTheMonitors) {
    struct Case {
        const char* situation;
        ScreenArea system_context;
        ScreenArea digitizing_context;
        ScreenArea virtual_screen;
        ScreenArea expected;
    };
    // Each case gives the system and digitizing contexts' stated areas, the virtual screen, and
    // the expected result. By these cases, the larger of two usable areas wins. An area of the
    // desktop's size stated at 0,0 on a desktop starting at -1024 yields the desktop itself. An
    // area with a negative or zero size, one larger than the desktop, one reaching past the
    // monitors, or one whose bounds overflow 32 bits is passed over. When no area is usable, the
    // whole virtual screen is the answer.
    const Case cases[] = {
        {"one monitor, both contexts state it", primary, primary, one_monitor, one_monitor},
        // One context states the primary monitor, the other the whole desktop at 0,0.
        {"second monitor right", primary, second_right, second_right, second_right},
        {"second monitor left: the desktop's own corner",
         primary,
         {0, 0, 2048, 768},
         second_left,
         second_left},
        {"the larger area counts, in either context", second_right, primary, second_right, second_right},
        {"a driver that states the desktop rightly", second_left, second_left, second_left, second_left},
        {"mapped to the second monitor on the right",
         {1024, 0, 1024, 768},
         {1024, 0, 1024, 768},
         second_right,
         {1024, 0, 1024, 768}},
        {"mapped to the second monitor on the left",
         {-1024, 0, 1024, 768},
         nothing,
         second_left,
         {-1024, 0, 1024, 768}},
        {"mapped to part of a monitor",
         {100, 50, 512, 384},
         {100, 50, 512, 384},
         one_monitor,
         {100, 50, 512, 384}},
        {"no context answered an area", nothing, nothing, second_left, second_left},
        {"negative sizes are no area", {0, 0, -1024, 768}, {0, 0, 1024, -768}, one_monitor, one_monitor},
        {"an area larger than the desktop", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, one_monitor, one_monitor},
        {"an area reaching past the monitors", {512, 0, 1024, 768}, nothing, one_monitor, one_monitor},
        {"bounds that overflow 32 bits",
         {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         nothing,
         one_monitor,
         one_monitor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // The two stated areas go in as an array with a count, system context first.
        const ScreenArea stated[] = {c.system_context, c.digitizing_context};
        EXPECT_EQ(choose_mapped_area(stated, 2, c.virtual_screen), c.expected);
    }
    // With no stated areas at all (null pointer, count 0), the virtual screen itself is the
    // answer.
    EXPECT_EQ(choose_mapped_area(nullptr, 0, second_left), second_left);
}

} // namespace
