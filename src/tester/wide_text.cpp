#include "tester/wide_text.h"

#include <cstdarg>
#include <cstdio>

inline constexpr UINT code_page_932 = 932;

void wide_from_code_page(const char* text, wchar_t* out, int size) {
    const int length = MultiByteToWideChar(code_page_932, 0, text, -1, out, size);
    out[length > 0 ? length - 1 : 0] = L'\0';
}

int utf8_from_wide(const wchar_t* text, char* out, int size) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr);
    return length > 0 ? length - 1 : 0;
}

// Cut and terminated whatever the C runtime does on overflow. msvcrt's own formatter reads %ls, %d and %lu as
// the C standard does; the C standard formatter the toolchain links in instead would bring its floating-point
// code along.
void format_line(wchar_t (&line)[line_size], const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    _vsnwprintf(line, line_size - 1, format, arguments);
    va_end(arguments);
    line[line_size - 1] = L'\0';
}
