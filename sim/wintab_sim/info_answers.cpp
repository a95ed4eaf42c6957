// WTInfoA: the profile's answers. An item without an answer gives 0 and writes nothing.
#include <cstring>

#include "wintab_sim/sim_driver.h"

namespace {

// The largest answer: a name with its NUL (a LOGCONTEXTA is 172 bytes, three axes 48).
constexpr int answer_capacity = name_capacity;
// The buffer must hold a whole context record and a three-axis orientation answer as well as the
// longest name.
static_assert(answer_capacity >= int(sizeof(LOGCONTEXTA)) && answer_capacity >= 3 * int(sizeof(AXIS)));
// What driver.answer_extra's bytes hold: a pointer made of them points nowhere.
constexpr unsigned char answer_extra_filler = 0xCC;

// Copies the first size bytes of the stored value; an unanswered item writes nothing and gives 0.
int answer_value(const AnsweredValue& value, int size, unsigned char* out) {
    if (!value.answered)
        return 0;
    memcpy(out, &value.value, size); // little-endian: the low bytes for a WORD or a BYTE
    return size;
}

// length excludes the NUL, which is copied too: a five-letter name writes and reports 6.
int answer_name(const AnsweredName& name, unsigned char* out) {
    if (!name.answered)
        return 0;
    memcpy(out, name.text, name.length + 1);
    return name.length + 1;
}

int answer_axis(const AnsweredAxis& axis, unsigned char* out) {
    if (!axis.answered)
        return 0;
    memcpy(out, &axis.axis, sizeof(AXIS));
    return int(sizeof(AXIS));
}

constexpr int word_size = 2;
constexpr int uint_size = 4;
constexpr int byte_size = 1;

// Any index not listed here gives 0, the same as an unanswered item.
int answer_interface(const Profile& profile, UINT index, unsigned char* out) {
    switch (index) {
    case IFC_WINTABID:
        return answer_name(profile.interface_id, out);
    case IFC_SPECVERSION:
        return answer_value(profile.spec_version, word_size, out);
    case IFC_IMPLVERSION:
        return answer_value(profile.impl_version, word_size, out);
    case IFC_NDEVICES:
        return answer_value(profile.device_count, uint_size, out);
    case IFC_NCURSORS:
        return answer_value(profile.cursor_count, uint_size, out);
    case IFC_NCONTEXTS:
        return answer_value(profile.context_count, uint_size, out);
    case IFC_CTXOPTIONS:
        return answer_value(profile.context_options, uint_size, out);
    default:
        return 0;
    }
}

int answer_device(const DeviceProfile& device, UINT index, unsigned char* out) {
    switch (index) {
    case DVC_NAME:
        return answer_name(device.name, out);
    case DVC_HARDWARE:
        return answer_value(device.hardware, uint_size, out);
    case DVC_NCSRTYPES:
        return answer_value(device.cursor_types, uint_size, out);
    case DVC_FIRSTCSR:
        return answer_value(device.first_cursor, uint_size, out);
    case DVC_X:
        return answer_axis(device.x, out);
    case DVC_Y:
        return answer_axis(device.y, out);
    case DVC_Z:
        return answer_axis(device.z, out);
    case DVC_NPRESSURE:
        return answer_axis(device.pressure, out);
    case DVC_TPRESSURE:
        return answer_axis(device.tangent, out);
    // Orientation is answered as the whole array in one item, or not at all.
    case DVC_ORIENTATION:
        if (!device.orientation_answered)
            return 0;
        memcpy(out, device.orientation, sizeof(device.orientation));
        return int(sizeof(device.orientation));
    default:
        return 0;
    }
}

int answer_cursor(const CursorProfile& cursor, UINT index, unsigned char* out) {
    switch (index) {
    case CSR_NAME:
        return answer_name(cursor.name, out);
    case CSR_ACTIVE:
        return answer_value(cursor.active, uint_size, out);
    case CSR_PKTDATA:
        return answer_value(cursor.packet_data, uint_size, out);
    case CSR_BUTTONS:
        // The button items are single bytes, so only the low byte of the stored value is written.
        return answer_value(cursor.buttons, byte_size, out);
    case CSR_NPBUTTON:
        return answer_value(cursor.pressure_button, byte_size, out);
    case CSR_TPBUTTON:
        return answer_value(cursor.tangent_button, byte_size, out);
    case CSR_MODE:
        return answer_value(cursor.mode, uint_size, out);
    case CSR_CAPABILITIES:
        return answer_value(cursor.capabilities, uint_size, out);
    default:
        return 0;
    }
}

// The record is derived afresh on each call, so it follows the current desktop metrics and the
// profile's overrides.
int answer_context(const Profile& profile, int system, UINT index, unsigned char* out) {
    const ContextProfile& context = system ? profile.system : profile.digitizing;
    // Only the whole record (index 0) is answered, not single fields.
    if (context.unanswered || index != 0)
        return 0;
    LOGCONTEXTA record;
    derive_default_context(profile, system, record);
    memcpy(out, &record, sizeof(record));
    return int(sizeof(record));
}

int answer_item(const Profile& profile, UINT category, UINT index, unsigned char* out) {
    if (category == WTI_INTERFACE)
        return answer_interface(profile, index, out);
    if (category == WTI_DEFCONTEXT)
        return answer_context(profile, 0, index, out);
    if (category == WTI_DEFSYSCTX)
        return answer_context(profile, 1, index, out);
    // Devices and cursors each take a range of categories; the offset from the range's start picks
    // the profile entry. Categories outside every range give 0.
    if (category >= WTI_DEVICES && category < WTI_DEVICES + max_devices)
        return answer_device(profile.devices[category - WTI_DEVICES], index, out);
    if (category >= WTI_CURSORS && category < WTI_CURSORS + max_cursors)
        return answer_cursor(profile.cursors[category - WTI_CURSORS], index, out);
    return 0;
}

// Probes indexes 0 to 32 into a scratch buffer. Items at higher indexes do not count, and the
// running largest is passed in and back out.
int largest_in_category(const Profile& profile, UINT category, int largest) {
    static constexpr UINT highest_index = 32;
    unsigned char scratch[answer_capacity];
    for (UINT index = 0; index <= highest_index; ++index) {
        int size = answer_item(profile, category, index, scratch);
        if (size > largest)
            largest = size;
    }
    return largest;
}

// Category 0: the size of the largest answer of any item.
int largest_answer(const Profile& profile) {
    int largest = largest_in_category(profile, WTI_INTERFACE, 0);
    largest = largest_in_category(profile, WTI_DEFCONTEXT, largest);
    largest = largest_in_category(profile, WTI_DEFSYSCTX, largest);
    for (int device = 0; device < max_devices; ++device)
        largest = largest_in_category(profile, WTI_DEVICES + device, largest);
    for (int cursor = 0; cursor < max_cursors; ++cursor)
        largest = largest_in_category(profile, WTI_CURSORS + cursor, largest);
    return largest;
}

} // namespace

// Category 0 ignores index and output and returns only a size. Example: a largest answer of 172
// bytes with answer_extra 4 returns 176.
extern "C" UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID output) {
    LogLine line;
    log_line_start(line, "WTInfoA");
    log_line_number(line, category);
    log_line_number(line, index);
    if (output == nullptr)
        log_line_word(line, "null");
    log_line_finish(line);

    const int extra = active_profile.driver.answer_extra;
    if (category == 0)
        return UINT(largest_answer(active_profile) + extra);
    // The buffer has room past the largest answer for the filler bytes a driver with answer_extra
    // appends.
    unsigned char answer[answer_capacity + answer_extra_limit];
    int size = answer_item(active_profile, category, index, answer);
    // A driver that answers a larger record than the item's (a wide-character one, say) writes all of it.
    if (size > 0 && extra > 0) {
        memset(answer + size, answer_extra_filler, extra);
        size += extra;
    }
    // A null output still returns the size, so a caller can learn it before giving a buffer.
    if (size > 0 && output != nullptr)
        memcpy(output, answer, size);
    return UINT(size);
}
