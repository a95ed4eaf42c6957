#include "packets/packet_layout.h"

void choose_packet_layout(PacketLayout& layout, const DeviceAxisAnswers& answers) {
    // Z, pressure and tangent pressure carry a maximum to divide by; it is written only with the flag.
    layout.has_z = z_axis_use(answers.z_answer, answers.z) == AxisUse::usable;
    if (layout.has_z)
        layout.z_max = static_cast<uint32_t>(answers.z.max);

    layout.has_pressure = pressure_axis_use(answers.pressure_answer, answers.pressure) == AxisUse::usable;
    if (layout.has_pressure)
        layout.pressure_max = static_cast<uint32_t>(answers.pressure.max);

    layout.has_tangent = pressure_axis_use(answers.tangent_answer, answers.tangent) == AxisUse::usable;
    if (layout.has_tangent)
        layout.tangent_max = static_cast<uint32_t>(answers.tangent.max);

    layout.has_orientation =
        tilt_axis_use(answers.orientation_answer, answers.azimuth, answers.altitude) == AxisUse::usable;
    layout.has_twist = twist_axis_use(answers.orientation_answer, answers.twist) == AxisUse::usable;

    layout.packet_mask = base_packet_mask;
    layout.packet_size = base_packet_size;
    if (layout.has_z) {
        layout.packet_mask |= PK_Z;
        layout.packet_size += packet_word_size;
    }
    if (layout.has_pressure) {
        layout.packet_mask |= PK_NORMAL_PRESSURE;
        layout.packet_size += packet_word_size;
    }
    if (layout.has_tangent) {
        layout.packet_mask |= PK_TANGENT_PRESSURE;
        layout.packet_size += packet_word_size;
    }
    // The orientation record comes whole: it is requested for the twist alone as well.
    if (layout.has_orientation || layout.has_twist) {
        layout.packet_mask |= PK_ORIENTATION;
        layout.packet_size += packet_triple_size;
    }
}
