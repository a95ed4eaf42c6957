// Which packet layout the first device's axis answers give: a Win32-free decision of an opening.
#include <gtest/gtest.h>

#include <climits>

#include "packets/packet_layout.h"

namespace {

// Shared bounds: usable is symmetric about 0 and has a resolution, so it passes the Z rule;
// no_axis is all zero; angle runs 0 to 3599, one whole turn in tenths of a degree; tilt is an
// altitude from -900 to 900.
constexpr AxisBounds usable{-1023, 1023, 0x07D00000};
constexpr AxisBounds no_axis{0, 0, 0};
constexpr AxisBounds angle{0, 3599, 0x0E100000};
constexpr AxisBounds tilt{-900, 900, 0x0E100000};
// An answered axis reports 16 bytes, one record of four 32-bit words; orientation reports 48
// bytes, three such records. A value of 0 or below means unanswered.
constexpr int32_t answered_axis = 16;
constexpr int32_t answered_orientation = 48;

// Value-initialised: every answer is 0, so unanswered, and every bound is zero.
DeviceAxisAnswers nothing_answered() {
    return DeviceAxisAnswers{};
}

struct LayoutCase {
    const char* name;
    DeviceAxisAnswers answers;
    WTPKT mask;
    int32_t size;
    int has_z, has_pressure, has_tangent, has_orientation, has_twist;
    // A maximum is compared only when its flag is set, because the layout writes it only then.
    uint32_t z_max, pressure_max, tangent_max; // checked only when the flag is set
};

// Each builder starts from nothing answered, so only the axis it names can change the layout.
DeviceAxisAnswers with_z(int32_t answer, AxisBounds z) {
    DeviceAxisAnswers answers = nothing_answered();
    answers.z_answer = answer;
    answers.z = z;
    return answers;
}

DeviceAxisAnswers with_pressure(int32_t answer, AxisBounds pressure) {
    DeviceAxisAnswers answers = nothing_answered();
    answers.pressure_answer = answer;
    answers.pressure = pressure;
    return answers;
}

DeviceAxisAnswers with_tangent(AxisBounds tangent) {
    DeviceAxisAnswers answers = nothing_answered();
    answers.tangent_answer = answered_axis;
    answers.tangent = tangent;
    return answers;
}

DeviceAxisAnswers with_orientation(int32_t answer, AxisBounds azimuth, AxisBounds altitude,
                                   AxisBounds twist) {
    DeviceAxisAnswers answers = nothing_answered();
    answers.orientation_answer = answer;
    answers.azimuth = azimuth;
    answers.altitude = altitude;
    answers.twist = twist;
    return answers;
}

// Every axis answered with bounds that pass its rule: Z from -511 to 511, pressure to 1023,
// tangent to 255, tilt and twist as the shared bounds.
DeviceAxisAnswers everything() {
    DeviceAxisAnswers answers = with_orientation(answered_orientation, angle, tilt, angle);
    answers.z_answer = answered_axis;
    answers.z = AxisBounds{-511, 511, 1};
    answers.pressure_answer = answered_axis;
    answers.pressure = AxisBounds{0, 1023, 0};
    answers.tangent_answer = answered_axis;
    answers.tangent = AxisBounds{0, 255, 0};
    return answers;
}

// The base layout has mask 0x01E0 and 16 bytes. Z adds 0x0200, pressure 0x0400 and tangent 0x0800,
// 4 bytes each; tilt or twist adds 0x1000 and 12 bytes, shared by both. Worked example for
// everything: 16+4+4+4+12 = 40 bytes, and 0x01E0|0x0200|0x0400|0x0800|0x1000 = 0x1FE0. A maximum
// is the axis max read as unsigned, so -1 gives 0xFFFFFFFF, and the minimum is not read.
TEST(PacketLayoutChoice, AxisRules) {
    const LayoutCase cases[] = {
        {"nothing answered", nothing_answered(), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"z symmetric", with_z(answered_axis, usable), 0x03E0, 20, 1, 0, 0, 0, 0, 1023, 0, 0},
        {"z from 0", with_z(answered_axis, {0, 1023, 1}), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"z no resolution", with_z(answered_axis, {-1023, 1023, 0}), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"z unanswered", with_z(0, usable), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"z answer negative", with_z(-16, usable), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        // -2^31 is its own negation modulo 2^32.
        {"z min and max -2^31", with_z(answered_axis, {INT32_MIN, INT32_MIN, 1}), 0x03E0, 20, 1, 0, 0, 0, 0,
         0x80000000u, 0, 0},
        {"z off by one", with_z(answered_axis, {-1023, 1022, 1}), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        // Bounds 0 and 0 pass the rule: the packet carries Z, with divisor 0 (the call text leaves it empty).
        {"z both bounds 0", with_z(answered_axis, {0, 0, 1}), 0x03E0, 20, 1, 0, 0, 0, 0, 0, 0, 0},
        {"pressure", with_pressure(answered_axis, {0, 1023, 0}), 0x05E0, 20, 0, 1, 0, 0, 0, 0, 1023, 0},
        {"pressure min not read", with_pressure(answered_axis, {600, 255, 0}), 0x05E0, 20, 0, 1, 0, 0, 0, 0,
         255, 0},
        {"pressure max 0", with_pressure(answered_axis, {0, 0, 0x10000}), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"pressure max negative", with_pressure(answered_axis, {0, -1, 0}), 0x05E0, 20, 0, 1, 0, 0, 0, 0,
         0xFFFFFFFFu, 0},
        {"pressure unanswered", with_pressure(0, {0, 1023, 0}), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"tangent", with_tangent({0, 255, 0}), 0x09E0, 20, 0, 0, 1, 0, 0, 0, 0, 255},
        {"tangent max 0", with_tangent({0, 0, 1}), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"tilt and twist", with_orientation(answered_orientation, angle, tilt, angle), 0x11E0, 28, 0, 0, 0, 1,
         1, 0, 0, 0},
        {"twist only: azimuth without resolution",
         with_orientation(answered_orientation, {0, 3599, 0}, tilt, angle), 0x11E0, 28, 0, 0, 0, 0, 1, 0, 0,
         0},
        {"tilt only: altitude without resolution is no tilt",
         with_orientation(answered_orientation, angle, {-900, 900, 0}, no_axis), 0x01E0, 16, 0, 0, 0, 0, 0, 0,
         0, 0},
        {"tilt, twist to 3600", with_orientation(answered_orientation, angle, tilt, {0, 3600, 1}), 0x11E0, 28,
         0, 0, 0, 1, 0, 0, 0, 0},
        {"twist to 359", with_orientation(answered_orientation, no_axis, no_axis, {0, 359, 1}), 0x01E0, 16, 0,
         0, 0, 0, 0, 0, 0, 0},
        {"twist from 1", with_orientation(answered_orientation, no_axis, no_axis, {1, 3599, 1}), 0x01E0, 16,
         0, 0, 0, 0, 0, 0, 0, 0},
        {"twist without resolution", with_orientation(answered_orientation, no_axis, no_axis, {0, 3599, 0}),
         0x01E0, 16, 0, 0, 0, 0, 0, 0, 0, 0},
        {"orientation unanswered", with_orientation(0, angle, tilt, angle), 0x01E0, 16, 0, 0, 0, 0, 0, 0, 0,
         0},
        {"everything", everything(), 0x1FE0, 40, 1, 1, 1, 1, 1, 511, 1023, 255},
    };
    // SCOPED_TRACE adds the case's name to every failure inside the loop.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        PacketLayout layout{};
        choose_packet_layout(layout, c.answers);
        EXPECT_EQ(layout.packet_mask, c.mask);
        EXPECT_EQ(layout.packet_size, c.size);
        EXPECT_EQ(layout.has_z, c.has_z);
        EXPECT_EQ(layout.has_pressure, c.has_pressure);
        EXPECT_EQ(layout.has_tangent, c.has_tangent);
        EXPECT_EQ(layout.has_orientation, c.has_orientation);
        EXPECT_EQ(layout.has_twist, c.has_twist);
        if (c.has_z) {
            EXPECT_EQ(layout.z_max, c.z_max);
        }
        if (c.has_pressure) {
            EXPECT_EQ(layout.pressure_max, c.pressure_max);
        }
        if (c.has_tangent) {
            EXPECT_EQ(layout.tangent_max, c.tangent_max);
        }
    }
}

// The same PacketLayout is reused across calls to show that every flag is decided again on each
// call, while a maximum changes only when its own flag is set.
TEST(PacketLayoutChoice, EveryFlagDecidedAfreshAndMaximaWrittenOnlyWithTheirFlag) {
    PacketLayout layout{};
    choose_packet_layout(layout, everything());
    ASSERT_EQ(layout.packet_mask, 0x1FE0u);

    // A poorer device next: every flag clears, and the maxima keep the older values (they mean nothing now).
    choose_packet_layout(layout, with_pressure(answered_axis, {0, 0, 0}));
    // Pressure with a maximum of 0 is absent, so only the base mask and 16 bytes remain.
    EXPECT_EQ(layout.packet_mask, 0x01E0u);
    EXPECT_EQ(layout.packet_size, 16);
    EXPECT_EQ(layout.has_z + layout.has_pressure + layout.has_tangent + layout.has_orientation +
                  layout.has_twist,
              0);
    // These are the maxima left over from everything, untouched by the call that cleared their
    // flags.
    EXPECT_EQ(layout.z_max, 511u);
    EXPECT_EQ(layout.pressure_max, 1023u);
    EXPECT_EQ(layout.tangent_max, 255u);

    // And back: the flags come back with their new maxima.
    choose_packet_layout(layout, with_pressure(answered_axis, {0, 2047, 0}));
    // Pressure usable again: 0x01E0|0x0400, and its maximum is rewritten to 2047.
    EXPECT_EQ(layout.packet_mask, 0x05E0u);
    EXPECT_EQ(layout.pressure_max, 2047u);
}

} // namespace
