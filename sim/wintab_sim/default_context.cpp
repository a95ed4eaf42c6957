// The default contexts: what drivers answer for a tablet mapped to the whole desktop, from device 0's axes.
#include "wintab_sim/default_context.h"

#include <cstring>

namespace {

// The input origin and extent of an answered axis: all of it, from its minimum.
void input_area(const AnsweredAxis& axis, LONG& origin, LONG& extent) {
    if (!axis.answered)
        return;
    origin = axis.axis.axMin;
    extent = LONG(int64_t(axis.axis.axMax) - axis.axis.axMin + 1);
}

} // namespace

void derive_default_context(const Profile& profile, int system, LOGCONTEXTA& out) {
    // The tablet moves the pointer over the whole desktop, every monitor, as drivers do unless the user maps
    // it to less (a profile's lcSysOrgX ... lcSysExtY say so).
    const int desktop_left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int desktop_top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int desktop_width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int desktop_height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    static constexpr FIX32 unit_sensitivity = 0x00010000;
    static constexpr UINT default_packet_rate = 100;
    const DeviceProfile& device = profile.devices[0];
    memset(&out, 0, sizeof(out));
    static constexpr char digitizing_name[] = "Digitizing";
    static constexpr char system_name[] = "System";
    static_assert(sizeof(digitizing_name) <= context_name_size && sizeof(system_name) <= context_name_size);
    memcpy(out.lcName, system ? system_name : digitizing_name,
           system ? sizeof(system_name) : sizeof(digitizing_name));
    out.lcOptions = system ? CXO_SYSTEM : 0;
    out.lcMsgBase = WT_DEFBASE;
    out.lcPktRate = default_packet_rate;
    WTPKT data = PK_CONTEXT | PK_STATUS | PK_TIME | PK_CHANGED | PK_SERIAL_NUMBER | PK_CURSOR | PK_BUTTONS |
                 PK_X | PK_Y;
    if (device.z.answered)
        data |= PK_Z;
    // A pressure axis answered with a maximum of 0 says the device has none.
    if (device.pressure.answered && device.pressure.axis.axMax != 0)
        data |= PK_NORMAL_PRESSURE;
    if (device.tangent.answered && device.tangent.axis.axMax != 0)
        data |= PK_TANGENT_PRESSURE;
    if (device.orientation_answered)
        data |= PK_ORIENTATION;
    out.lcPktData = data;
    out.lcMoveMask = data;
    out.lcBtnDnMask = 0xFFFFFFFF;
    out.lcBtnUpMask = 0xFFFFFFFF;
    input_area(device.x, out.lcInOrgX, out.lcInExtX);
    input_area(device.y, out.lcInOrgY, out.lcInExtY);
    input_area(device.z, out.lcInOrgZ, out.lcInExtZ);
    out.lcOutOrgX = system ? desktop_left : out.lcInOrgX;
    out.lcOutOrgY = system ? desktop_top : out.lcInOrgY;
    out.lcOutOrgZ = out.lcInOrgZ;
    out.lcOutExtX = system ? desktop_width : out.lcInExtX;
    out.lcOutExtY = system ? desktop_height : out.lcInExtY;
    out.lcOutExtZ = out.lcInExtZ;
    out.lcSensX = unit_sensitivity;
    out.lcSensY = unit_sensitivity;
    out.lcSensZ = unit_sensitivity;
    out.lcSysMode = FALSE;
    out.lcSysOrgX = desktop_left;
    out.lcSysOrgY = desktop_top;
    out.lcSysExtX = desktop_width;
    out.lcSysExtY = desktop_height;
    out.lcSysSensX = unit_sensitivity;
    out.lcSysSensY = unit_sensitivity;

    const ContextProfile& overrides = system ? profile.system : profile.digitizing;
    for (int i = 0; i < context_field_count; ++i) {
        if (!(overrides.override_mask & (uint64_t(1) << i)))
            continue;
        memcpy(reinterpret_cast<char*>(&out) + context_fields[i].offset,
               reinterpret_cast<const char*>(&overrides.overrides) + context_fields[i].offset,
               context_field_size(i));
    }
}
