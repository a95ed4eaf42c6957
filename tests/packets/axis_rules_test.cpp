// The report and the layout choice judge the first device's axes by the same rules: for any axis answers, a
// report's "○" for an axis means the opening puts that axis in the packets (and the handler receives it),
// and anything else means it does not.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "packets/axis_rules.h"
#include "packets/packet_layout.h"
#include "report/report.h"
#include "text_compare.h"

namespace {

constexpr uint32_t device_zero = 100;
constexpr uint32_t item_z = 14, item_pressure = 15, item_tangent = 16, item_orientation = 17;

// A driver of one device whose axis items answer the given records; an item without a record is unanswered.
struct AxisDriver {
    std::map<uint32_t, std::string> items;
};

std::string axis_bytes(const AxisBounds& axis) {
    const uint32_t words[4] = {static_cast<uint32_t>(axis.min), static_cast<uint32_t>(axis.max), 0,
                               axis.resolution};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

int32_t axis_query(void* context, uint32_t category, uint32_t index, void* output) {
    const AxisDriver& driver = *static_cast<const AxisDriver*>(context);
    std::string bytes;
    if (category == 1 && index == 1)
        bytes = std::string("Axis driver") + '\0';
    else if (category == 1 && index == 4)
        bytes = std::string("\x01\x00\x00\x00", 4); // one device
    else if (category == device_zero && driver.items.count(index))
        bytes = driver.items.at(index);
    else
        return 0;
    if (output)
        std::memcpy(output, bytes.data(), bytes.size());
    return static_cast<int32_t>(bytes.size());
}

// The mark the report gives after `label_utf8` (up to the line end), in UTF-8.
std::string report_mark(const AxisDriver& driver, const std::string& label_utf8) {
    static char buffer[text_buffer_size];
    TextBuilder text;
    text_start(text, buffer, text_buffer_size);
    build_report(text, ReportDriver{1, 1, axis_query, const_cast<AxisDriver*>(&driver)});
    const std::string report = cp932_to_utf8(std::string(buffer, static_cast<size_t>(text.length)));
    const size_t at = report.find(label_utf8);
    if (at == std::string::npos)
        return "<no line " + label_utf8 + ">";
    const size_t start = at + label_utf8.size();
    return report.substr(start, report.find("\r\n", start) - start);
}

bool is_yes(const std::string& mark) {
    return mark.rfind("○", 0) == 0;
}

// Bounds chosen around every edge the rules have: zero and non-zero resolution and maximum, symmetric and not
// (also modulo 2^32), the twist's whole turn and its neighbours.
const AxisBounds bounds[] = {
    {0, 0, 0},    {0, 0, 1},    {-1023, 1023, 0}, {-1023, 1023, 0x07D00000}, {-1023, 1022, 1},
    {0, 1023, 0}, {0, 1023, 1}, {-1, 0, 1},       {INT_MIN, INT_MIN, 1},     {0, 3599, 1},
    {0, 3599, 0}, {1, 3599, 1}, {0, 3600, 1},     {-900, 900, 0x0E100000},   {0, -1, 1},
};
// What the query returns: unanswered (0 or below), or answered with the record's size.
const int32_t answers[] = {0, -1, 1};

// Each rule's verdicts, written from what the axis means to a script.
TEST(AxisRules, EachAxisVerdict) {
    constexpr int32_t yes = 16;
    constexpr uint32_t res = 0x07D00000;
    // Pressure and tangent pressure: a maximum to divide by.
    EXPECT_EQ(pressure_axis_use(0, {0, 1023, 0}), AxisUse::unanswered);
    EXPECT_EQ(pressure_axis_use(-1, {0, 1023, 0}), AxisUse::unanswered);
    EXPECT_EQ(pressure_axis_use(yes, {0, 1023, 0}), AxisUse::usable); // no resolution needed
    EXPECT_EQ(pressure_axis_use(yes, {0, 0, res}), AxisUse::absent);
    EXPECT_EQ(pressure_axis_use(yes, {5, -1, 0}), AxisUse::usable); // any non-zero maximum
    // Z: symmetric about 0, with a resolution.
    EXPECT_EQ(z_axis_use(0, {-1023, 1023, res}), AxisUse::unanswered);
    EXPECT_EQ(z_axis_use(yes, {-1023, 1023, res}), AxisUse::usable);
    EXPECT_EQ(z_axis_use(yes, {-1023, 1023, 0}), AxisUse::absent);
    EXPECT_EQ(z_axis_use(yes, {0, 1023, res}), AxisUse::unusable);
    EXPECT_EQ(z_axis_use(yes, {-1023, 1022, res}), AxisUse::unusable);
    EXPECT_EQ(z_axis_use(yes, {0, 0, res}), AxisUse::usable);
    EXPECT_EQ(z_axis_use(yes, {INT_MIN, INT_MIN, res}), AxisUse::usable); // its own negation as a 32-bit word
    // Tilt: azimuth and altitude both with a resolution.
    EXPECT_EQ(tilt_axis_use(0, {0, 3599, res}, {-900, 900, res}), AxisUse::unanswered);
    EXPECT_EQ(tilt_axis_use(48, {0, 3599, res}, {-900, 900, res}), AxisUse::usable);
    EXPECT_EQ(tilt_axis_use(48, {0, 3599, 0}, {-900, 900, res}), AxisUse::absent);
    EXPECT_EQ(tilt_axis_use(48, {0, 3599, res}, {-900, 900, 0}), AxisUse::absent);
    // Twist: tenths of a degree over exactly one turn.
    EXPECT_EQ(twist_axis_use(0, {0, 3599, res}), AxisUse::unanswered);
    EXPECT_EQ(twist_axis_use(48, {0, 3599, res}), AxisUse::usable);
    EXPECT_EQ(twist_axis_use(48, {0, 3599, 0}), AxisUse::absent);
    EXPECT_EQ(twist_axis_use(48, {0, 3600, res}), AxisUse::unusable);
    EXPECT_EQ(twist_axis_use(48, {0, 3598, res}), AxisUse::unusable);
    EXPECT_EQ(twist_axis_use(48, {1, 3599, res}), AxisUse::unusable);
    EXPECT_EQ(twist_axis_use(48, {-1, 3599, res}), AxisUse::unusable);
}

TEST(AxisRules, ReportMarkAgreesWithTheLayoutForAnyAnswers) {
    int compared = 0;
    int yes_marks = 0;
    for (const int32_t answer : answers) {
        for (const AxisBounds& one : bounds) {
            // Z, pressure and tangent pressure: one axis answered at a time.
            struct Single {
                uint32_t item;
                const char* label;
                int PacketLayout::*flag;
                AxisBounds DeviceAxisAnswers::*axis;
                int32_t DeviceAxisAnswers::*answer;
            };
            for (const Single& s :
                 {Single{item_z, "4D Mouse ThumbWheel:", &PacketLayout::has_z, &DeviceAxisAnswers::z,
                         &DeviceAxisAnswers::z_answer},
                  Single{item_pressure, "筆圧の検出:", &PacketLayout::has_pressure,
                         &DeviceAxisAnswers::pressure, &DeviceAxisAnswers::pressure_answer},
                  Single{item_tangent, "エアブラシのホイール:", &PacketLayout::has_tangent,
                         &DeviceAxisAnswers::tangent, &DeviceAxisAnswers::tangent_answer}}) {
                DeviceAxisAnswers device{};
                device.*s.answer = answer > 0 ? 16 : answer;
                device.*s.axis = one;
                PacketLayout layout{};
                choose_packet_layout(layout, device);
                AxisDriver driver;
                if (answer > 0)
                    driver.items[s.item] = axis_bytes(one);
                const std::string mark = report_mark(driver, s.label);
                EXPECT_EQ(is_yes(mark), layout.*s.flag == 1)
                    << s.label << " " << mark << " for answer " << answer << " bounds " << one.min << ".."
                    << one.max << " resolution " << one.resolution;
                ++compared;
                yes_marks += is_yes(mark);
            }
            // Orientation: azimuth and altitude decide the tilt, the third axis the twist.
            for (const AxisBounds& other : bounds) {
                DeviceAxisAnswers device{};
                device.orientation_answer = answer > 0 ? 48 : answer;
                device.azimuth = one;
                device.altitude = other;
                device.twist = other;
                PacketLayout layout{};
                choose_packet_layout(layout, device);
                AxisDriver driver;
                if (answer > 0)
                    driver.items[item_orientation] = axis_bytes(one) + axis_bytes(other) + axis_bytes(other);
                const std::string tilt = report_mark(driver, "ペンの傾きの検出:");
                const std::string twist = report_mark(driver, "4D Mouse Rotation:");
                const std::string where = " for answer " + std::to_string(answer) + " azimuth " +
                                          std::to_string(one.min) + ".." + std::to_string(one.max) + "/" +
                                          std::to_string(one.resolution) + ", altitude and twist " +
                                          std::to_string(other.min) + ".." + std::to_string(other.max) + "/" +
                                          std::to_string(other.resolution);
                EXPECT_EQ(is_yes(tilt), layout.has_orientation == 1) << "tilt " << tilt << where;
                EXPECT_EQ(is_yes(twist), layout.has_twist == 1) << "twist " << twist << where;
                compared += 2;
                yes_marks += is_yes(tilt) + is_yes(twist);
            }
        }
    }
    // Every case was compared: a table that went empty would pass silently.
    EXPECT_EQ(compared, 3 * 15 * (3 + 15 * 2));
    EXPECT_GT(yes_marks, 0);
}

} // namespace
