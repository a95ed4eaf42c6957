/*
 * Judges each axis of the first device from the driver's answer and the bounds it gave: an answer
 * of 0 or below makes the axis unanswered before anything else is read, a zero resolution or
 * maximum makes it absent, and only bounds the plug-in can scale make it usable.
 */
#include "packets/axis_rules.h"

static bool is_answered(int32_t answer) {
    return answer > 0;
}

AxisUse pressure_axis_use(int32_t answer, const AxisBounds& axis) {
    if (!is_answered(answer))
        return AxisUse::unanswered;
    return axis.max != 0 ? AxisUse::usable : AxisUse::absent;
}

AxisUse z_axis_use(int32_t answer, const AxisBounds& z) {
    if (!is_answered(answer))
        return AxisUse::unanswered;
    if (z.resolution == 0)
        return AxisUse::absent;
    const uint32_t z_min = static_cast<uint32_t>(z.min);
    const uint32_t z_max = static_cast<uint32_t>(z.max);
    // Modulo 2^32: bounds -1023 and 1023 give 0u - 4294966273 = 1023, equal to the maximum, so
    // usable; bounds 0 and 1023 give 0, unusable.
    return z_max == 0u - z_min ? AxisUse::usable : AxisUse::unusable;
}

AxisUse tilt_axis_use(int32_t answer, const AxisBounds& azimuth, const AxisBounds& altitude) {
    if (!is_answered(answer))
        return AxisUse::unanswered;
    return azimuth.resolution != 0 && altitude.resolution != 0 ? AxisUse::usable : AxisUse::absent;
}

AxisUse twist_axis_use(int32_t answer, const AxisBounds& twist) {
    if (!is_answered(answer))
        return AxisUse::unanswered;
    if (twist.resolution == 0)
        return AxisUse::absent;
    return twist.min == twist_axis_min && twist.max == twist_axis_max ? AxisUse::usable : AxisUse::unusable;
}
