// The window's wide texts: the plug-in's code page 932 shown as UTF-16, UTF-16 written to files as UTF-8, and
// formatted lines of the window's own.
#pragma once

#include <windows.h>

inline constexpr int line_size = 1024; // one line of the window's own text

// `text` (code page 932) as UTF-16 in `out`, cut at `size` characters and always terminated.
void wide_from_code_page(const char* text, wchar_t* out, int size);
// `text` as UTF-8 in `out`, without its NUL; the byte count, 0 for nothing or when it does not fit.
int utf8_from_wide(const wchar_t* text, char* out, int size);
// A formatted line, cut at line_size and always terminated. The formats hold only %ls, %d and %lu.
void format_line(wchar_t (&line)[line_size], const wchar_t* format, ...);
