// Which axes of the first device the plug-in can use: one rule per axis, read by the layout choice (what the
// packets carry) and by the report (its marks), so that a report's "○" always means the handler receives the
// value. No Win32 here.
#pragma once

#include <cstdint>

// The fields of one device axis that the rules read (a Wintab AXIS, without its units).
struct AxisBounds {
    int32_t min;
    int32_t max;
    uint32_t resolution; // 16.16 fixed point; only zero or not matters
};

// What an axis is to the plug-in. `answer` is the driver's answer to the axis query read as a signed number:
// above 0 means answered.
enum class AxisUse {
    unanswered, // the driver did not answer ("－")
    absent,     // answered, but the device has no such axis ("×")
    unusable,   // there, but with bounds the plug-in cannot scale ("△")
    usable,     // the packets carry it and the handler receives it ("○")
};

// The twist axis is usable only in tenths of a degree over a whole turn.
inline constexpr int32_t twist_axis_min = 0;
inline constexpr int32_t twist_axis_max = 3599;

// Pressure and tangent pressure: there when the maximum is not zero; the value is divided by the maximum.
AxisUse pressure_axis_use(int32_t answer, const AxisBounds& axis);
// Z, a thumb wheel that rests at 0: there with a resolution, usable only with a range symmetric about 0 (the
// comparison is modulo 2^32, as the driver's words are; bounds 0 and 0 pass, and the call text then shows Z
// empty rather than divide by 0).
AxisUse z_axis_use(int32_t answer, const AxisBounds& z);
// Tilt (azimuth and altitude, from the orientation query): there when both have a resolution.
AxisUse tilt_axis_use(int32_t answer, const AxisBounds& azimuth, const AxisBounds& altitude);
// Twist (the third axis of the orientation query): there with a resolution, usable from 0 to 3599 only.
AxisUse twist_axis_use(int32_t answer, const AxisBounds& twist);
