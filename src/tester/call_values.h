// The thirteen values of one handler call text, read back the way a script would receive them.
// No Win32 here: it builds natively for the sanitizer run.
#pragma once

inline constexpr int call_argument_count = 13;

// Argument positions the canvas reads (cursor, buttons, x, y, z, pressure, tangent, azimuth, altitude, twist,
// then three rotation places).
enum CallArgument {
    argument_cursor = 0,
    argument_buttons = 1,
    argument_x = 2,
    argument_y = 3,
    argument_z = 4,
    argument_pressure = 5,
    argument_tangent = 6,
    argument_azimuth = 7,
    argument_altitude = 8,
    argument_twist = 9,
};

struct CallValues {
    double number[call_argument_count];
    int present[call_argument_count]; // 0 for an empty argument ("")
};

// 1 when `text` is exactly `handler_name`, "(", thirteen arguments separated by commas, and ")": each
// argument a decimal number (optional minus, digits, optional point and digits; at most 19 digits after the
// leading zeros and 19 places, read as the nearest double) or "". Otherwise 0, `values` cleared.
int parse_call_text(const char* text, const char* handler_name, CallValues& values);
