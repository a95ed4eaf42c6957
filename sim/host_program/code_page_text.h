// Conversions between UTF-8 (what the host program and the tests print and write) and code page 932 (what
// the plug-in and the host runtime hold), for the host program and the test helpers alike. Win32 only.
#pragma once

#include <windows.h>

#include <string>

#include "code_page_characters.h"

inline std::wstring utf8_to_wide(const std::string& text) {
    if (text.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// UTF-16 text in the given code page (CP_UTF8, or CP_ACP for a path that a narrow Win32 function takes).
inline std::string wide_to_code_page(const std::wstring& text, UINT code_page) {
    if (text.empty())
        return {};
    int length = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

inline std::string wide_to_utf8(const std::wstring& text) {
    return wide_to_code_page(text, CP_UTF8);
}

// UTF-8 to code page 932: 0 (with `error` set) for text that is not UTF-8 or has a character that code page
// 932 lacks.
inline int utf8_to_cp932(const std::string& text, std::string& out, std::string& error) {
    out.clear();
    if (text.empty())
        return 1;
    int wide_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                          static_cast<int>(text.size()), nullptr, 0);
    if (wide_length <= 0) {
        error = "the text is not valid UTF-8";
        return 0;
    }
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), wide_length);
    BOOL lossy = FALSE;
    int length =
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) {
        error = "the text has a character that code page 932 lacks";
        return 0;
    }
    out.assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, out.data(), length, nullptr,
                        nullptr);
    return 1;
}

// Code page 932 to UTF-8, character by character (code_page_characters.h).
inline std::string cp932_to_utf8(const char* bytes, int length) {
    return cp932_to_utf8_by_character(
        bytes, static_cast<size_t>(length), [](const char* character, size_t width, std::string& out) {
            wchar_t wide[2];
            const int wide_length =
                MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, character, static_cast<int>(width), wide, 2);
            if (wide_length <= 0)
                return false;
            out += wide_to_utf8(std::wstring(wide, static_cast<size_t>(wide_length)));
            return true;
        });
}
