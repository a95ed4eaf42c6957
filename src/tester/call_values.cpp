#include "tester/call_values.h"

#include <charconv>
#include <cstring>

// One number as the plug-in writes it: [-]digits[.digits]. Returns the end of it, or null.
static const char* read_number(const char* at, double& number) {
    const char* end = at;
    if (*end == '-')
        end++;
    const char* digits = end;
    while (*end >= '0' && *end <= '9')
        end++;
    if (end == digits)
        return nullptr;
    if (*end == '.') {
        const char* fraction = ++end;
        while (*end >= '0' && *end <= '9')
            end++;
        if (end == fraction)
            return nullptr;
    }
    const std::from_chars_result read = std::from_chars(at, end, number);
    return read.ec == std::errc() && read.ptr == end ? end : nullptr;
}

int parse_call_text(const char* text, const char* handler_name, CallValues& values) {
    std::memset(&values, 0, sizeof values);
    if (!text || !handler_name || !*handler_name)
        return 0;
    const size_t name_length = std::strlen(handler_name);
    if (std::strncmp(text, handler_name, name_length) != 0 || text[name_length] != '(')
        return 0;
    const char* at = text + name_length + 1;
    for (int i = 0; at && i < call_argument_count; i++) {
        if (i > 0 && *at++ != ',')
            at = nullptr;
        else if (at[0] == '"' && at[1] == '"')
            at += 2;
        else if ((at = read_number(at, values.number[i])) != nullptr)
            values.present[i] = 1;
    }
    if (at && at[0] == ')' && at[1] == '\0')
        return 1;
    std::memset(&values, 0, sizeof values);
    return 0;
}
