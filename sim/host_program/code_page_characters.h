// Code page 932 shown as UTF-8 character by character, so that one bad byte shows where it is, as <XX>,
// instead of spoiling the whole line; no difference can vanish in the conversion. Free of Win32: the host
// program converts each character with the system, the native test helpers with iconv.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "text/code_page_932.h"

// `convert(character, width, out)` appends the UTF-8 of one character of `width` bytes (1 or 2) and answers
// whether it could.
template <typename ConvertCharacter>
std::string cp932_to_utf8_by_character(const char* bytes, size_t length, ConvertCharacter convert) {
    std::string out;
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        size_t width = is_cp932_lead_byte(lead) && i + 1 < length ? 2 : 1;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
        } else if (!convert(bytes + i, width, out)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", lead);
            out += hex;
            width = 1;
        }
        i += width;
    }
    return out;
}
