// Code page 932 (Windows' Shift_JIS): which bytes begin a double-byte character and which may follow.
// No Win32 here.
#pragma once

// A lead byte: 0x81 to 0x9F and 0xE0 to 0xFC, the system's own lead-byte ranges for code page 932. 0x80, 0xA0
// to 0xDF (half-width katakana among them) and 0xFD to 0xFF lead no double-byte character.
inline int is_cp932_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A trail byte: 0x40 to 0x7E and 0x80 to 0xFC.
inline int is_cp932_trail_byte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}
