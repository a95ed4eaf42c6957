/*
 * Converts code page 932 bytes to and from UTF-8 for test output, and splits and filters texts by
 * line. On Windows the host program's converters do the work; elsewhere iconv does. The
 * non-Windows cp932_to_utf8 hands cp932_to_utf8_by_character a callback that converts one
 * character at a time and returns false when iconv rejects that character.
 */
#include "text_compare.h"

#include <cstdio>

#include "host_program/code_page_characters.h"

#ifdef _WIN32
#include "host_program/code_page_text.h"
#else
#include <iconv.h>

static std::string convert_iconv(const std::string& bytes, const char* from, const char* to, bool& ok) {
    ok = true;
    iconv_t cd = iconv_open(to, from);
    // Room for four output bytes per input byte plus four; 3 input bytes give 16.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in_pointer = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char* out_pointer = out.data();
    size_t out_left = out.size();
    // On failure ok turns false, but whatever was converted before the failing byte stays in out.
    if (iconv(cd, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<size_t>(-1))
        ok = false;
    iconv_close(cd);
    // Keeps only the bytes iconv wrote.
    out.resize(out.size() - out_left);
    return out;
}
#endif

std::string cp932_to_utf8(const std::string& bytes) {
#ifdef _WIN32
    return cp932_to_utf8(bytes.data(), static_cast<int>(bytes.size()));
#else
    // Each character goes through iconv on its own, so one bad character cannot spoil its
    // neighbours.
    return cp932_to_utf8_by_character(
        bytes.data(), bytes.size(), [](const char* character, size_t width, std::string& out) {
            bool ok;
            const std::string converted = convert_iconv(std::string(character, width), "CP932", "UTF-8", ok);
            if (!ok || converted.empty())
                return false;
            out += converted;
            return true;
        });
#endif
}

std::string utf8_to_cp932(const std::string& text) {
#ifdef _WIN32
    std::string out, error;
    utf8_to_cp932(text, out, error);
    return out;
#else
    bool ok;
    // ok is ignored here: a failed conversion returns the part converted up to the failure.
    return convert_iconv(text, "UTF-8", "CP932", ok);
#endif
}

std::string visible(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20) {
            // "\x", two hex digits and the terminator fit in eight bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t length = end - start;
        // A "\r" right before "\n" is dropped: "a\r\nb\n" gives "a" and "b", and an empty text
        // gives no lines.
        if (length > 0 && text[end - 1] == '\r')
            --length;
        lines.push_back(text.substr(start, length));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}
