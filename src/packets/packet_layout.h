// What the open context's packets hold, and how the scaled axes are divided. No Win32 here.
#pragma once

#include <cstdint>

#include "packets/axis_rules.h"
#include "wintab/packet_fields.h"

struct PacketLayout {
    WTPKT packet_mask;
    int32_t packet_size;
    int has_z;
    uint32_t z_max;
    int has_pressure;
    uint32_t pressure_max;
    int has_tangent;
    uint32_t tangent_max;
    int has_orientation;
    int has_twist;
};

// What the driver answered for the first device's axes. Each `*_answer` is the query's result read as a
// signed number: above 0 means answered. The orientation query answers azimuth, altitude and twist at once.
struct DeviceAxisAnswers {
    int32_t z_answer;
    AxisBounds z;
    int32_t pressure_answer;
    AxisBounds pressure;
    int32_t tangent_answer;
    AxisBounds tangent;
    int32_t orientation_answer;
    AxisBounds azimuth;
    AxisBounds altitude;
    AxisBounds twist;
};

// The mask and size that every layout starts from: cursor, buttons, x and y.
inline constexpr WTPKT base_packet_mask = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y;
inline constexpr int32_t base_packet_size = 16;

// Decides every flag of `layout` afresh from the answers by the axis rules (an axis is in the layout when
// it is usable), and builds the mask and size for them. A maximum is written only when its flag is set; an
// axis whose flag is cleared keeps its older maximum (it means nothing).
void choose_packet_layout(PacketLayout& layout, const DeviceAxisAnswers& answers);
