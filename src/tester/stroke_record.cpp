/*
 * Turns recorded call values back into the integer words of a stroke file: stroke_header writes
 * the comment lines, with a profile axis line for each nonzero maximum, and stroke_line writes
 * eleven numbers per sample. Both write through put_number and put_text, which advance a cursor
 * and return null once room runs out, so a chain of calls passes the first overflow through and
 * only the final pointer needs checking. Scaled axes are multiplied back by the driver's maxima
 * and rounded with nearest.
 */
#include "tester/stroke_record.h"

namespace {

// The nearest whole number, halves away from zero.
long long nearest(double value) {
    // Example: 2.5 gives 3, -2.5 gives -3, -2.4 gives -2.
    return value < 0 ? -static_cast<long long>(-value + 0.5) : static_cast<long long>(value + 0.5);
}

// One number and a separator; null once the line is full.
char* put_number(char* at, char* end, long long value, char separator) {
    if (!at)
        return nullptr;
    char digits[24];
    int count = 0;
    // Negating in unsigned arithmetic keeps the magnitude of the most negative long long, which
    // signed negation would overflow.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    // Room for the digits, a minus sign when negative, and the separator; callers pass an end that
    // already leaves the NUL's byte.
    if (end - at < count + (value < 0) + 1)
        return nullptr;
    if (value < 0)
        *at++ = '-';
    while (count > 0)
        *at++ = digits[--count];
    *at++ = separator;
    return at;
}

// An argument that the plug-in writes as a whole word (cursor, buttons, positions, tilt): the word itself.
long long whole(const CallValues& values, int argument) {
    return values.present[argument] ? nearest(values.number[argument]) : 0;
}

// A literal without its NUL; null once the text is full.
template <int N> char* put_text(char* at, char* end, const char (&text)[N]) {
    // N counts the literal's NUL, which is not copied.
    if (!at || end - at < N - 1)
        return nullptr;
    for (int i = 0; i < N - 1; i++)
        *at++ = text[i];
    return at;
}

// An axis line of the virtual tablet's profile: "#   device.0.NAME = 0 MAX 0 0\n", or nothing without a maximum.
template <int N>
char* put_profile_axis(char* at, char* end, const char (&name)[N], uint32_t max, int symmetric) {
    if (max == 0)
        return at;
    at = put_text(at, end, "#   device.0.");
    at = put_text(at, end, name);
    at = put_text(at, end, " = ");
    // A symmetric axis (Z here) runs from -max to max; with max 1023 the range written is "-1023
    // 1023".
    at = put_number(at, end, symmetric ? -static_cast<long long>(max) : 0, ' ');
    at = put_number(at, end, max, ' ');
    return symmetric ? put_text(at, end, "2 0x07D00000\n") : put_text(at, end, "0 0\n");
}

} // namespace

int stroke_header(const StrokeAxes& axes, char* out, int size) {
    if (size <= 0)
        return 0;
    // end keeps one byte back for the NUL written after the last text.
    char* const end = out + size - 1;
    char* at =
        put_text(out, end,
                 "# A stroke recorded by kumo_wintab_tester in pen mode: positions in tablet units, button "
                 "and pressure words as the driver gave them, time in milliseconds from the first call.\n"
                 "# The driver's maxima; the virtual tablet scales the words alike with these lines in its "
                 "profile:\n");
    at = put_profile_axis(at, end, "z", axes.z_max, 1);
    at = put_profile_axis(at, end, "pressure", axes.pressure_max, 0);
    at = put_profile_axis(at, end, "tangent", axes.tangent_max, 0);
    at = put_text(at, end, "# time cursor buttons x y z pressure tangent azimuth altitude twist\n");
    // Any overflow in the chain arrives here as null; out is emptied so no partial header is used.
    if (!at) {
        out[0] = '\0';
        return 0;
    }
    *at = '\0';
    return static_cast<int>(at - out);
}

int32_t stroke_word(const CallValues& values, int argument, uint32_t max) {
    if (!values.present[argument] || max == 0)
        return 0;
    // Example: a pressure written as 0.50000 with max 1023 gives round(511.5) = 512.
    return static_cast<int32_t>(nearest(values.number[argument] * static_cast<double>(max)));
}

int stroke_line(const CallValues& values, uint32_t time_ms, const StrokeAxes& axes, char* out, int size) {
    if (size <= 0)
        return 0;
    out[0] = '\0';
    // A call without both positions gives no sample, and save_stroke does not count it.
    if (!values.present[argument_x] || !values.present[argument_y])
        return 0;
    // The twist is written in degrees to one place: tenths of a degree back.
    const long long twist = values.present[argument_twist] ? nearest(values.number[argument_twist] * 10) : 0;
    const long long numbers[] = {time_ms,
                                 whole(values, argument_cursor),
                                 whole(values, argument_buttons),
                                 whole(values, argument_x),
                                 whole(values, argument_y),
                                 stroke_word(values, argument_z, axes.z_max),
                                 stroke_word(values, argument_pressure, axes.pressure_max),
                                 stroke_word(values, argument_tangent, axes.tangent_max),
                                 whole(values, argument_azimuth),
                                 whole(values, argument_altitude),
                                 twist};
    constexpr int count = sizeof numbers / sizeof numbers[0];
    char* at = out;
    char* const end = out + size - 1; // room for the NUL
    for (int i = 0; i < count; i++)
        at = put_number(at, end, numbers[i], i + 1 < count ? ' ' : '\n');
    if (!at) {
        out[0] = '\0';
        return 0;
    }
    *at = '\0';
    return static_cast<int>(at - out);
}
