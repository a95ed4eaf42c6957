// Bounded text building in fixed buffers, and locale-independent number formatting.
// No Win32 here: this module also builds natively for sanitizer, fuzz and benchmark runs.
#pragma once

#include <cstdint>

// The plug-in's two static buffers: the event call text, and one formatted field (a number or a driver name).
// The report builds in a buffer of its own (report/info_command.cpp), so that a handler running inside a
// dispatch can ask for it.
inline constexpr int text_buffer_size = 32768;
inline constexpr int field_buffer_size = 80;
extern char text_buffer[text_buffer_size];
extern char field_buffer[field_buffer_size];

// A text under construction in a caller's buffer. The text is always NUL-terminated; an append that does not
// fit whole appends nothing and sets `overflowed`, so the text never ends in half a character or half a
// number.
struct TextBuilder {
    char* buffer;
    int capacity; // bytes, terminator included
    int length;   // bytes, terminator excluded
    int overflowed;
};

void text_start(TextBuilder& text, char* buffer, int capacity);
// Appends `count` bytes; 1 when they fit (with the terminator), else 0 and the text is unchanged.
int text_append(TextBuilder& text, const char* bytes, int count);
// Appends a NUL-terminated string, read up to `limit` bytes at most.
int text_append_string(TextBuilder& text, const char* string, int limit);

// Appends a string literal; its byte count is fixed at compile time.
template <int N> inline int text_append_literal(TextBuilder& text, const char (&literal)[N]) {
    static_assert(N >= 1);
    return text_append(text, literal, N - 1);
}

// Number writing into [first, last): no locale, no heap, no terminator, no floating-point formatting. Each
// returns the end of what it wrote, or nullptr when the number does not fit (then the bytes in the range are
// unspecified).
char* put_unsigned(char* first, char* last, uint32_t value);
char* put_signed(char* first, char* last, int32_t value);
// The quotient word / divisor as the C runtime's "%.Nf" prints it for the double word / (double)divisor, with
// N = `digits` (0 to 9) and always a point, never a comma: the exact quotient rounded to the nearest double
// (ties to even), and that double's exact binary value rounded to `digits` places (ties to even). Worked out
// in integers only, byte for byte the C runtime's text for every word and divisor. A divisor of 0 divides
// nothing: nullptr.
char* put_ratio(char* first, char* last, int32_t word, uint32_t divisor, int digits);

// Number formatting into `out` (at least number_field_size bytes), NUL-terminated; returns the length.
inline constexpr int number_field_size = 48;
int format_unsigned(char* out, uint32_t value);
int format_signed(char* out, int32_t value);
