/*
 * Keeps call texts in one fixed static array, each copied with its NUL straight after the previous
 * one, so `used` is where the next text goes; call_log_first and call_log_next walk the kept texts
 * by stepping past each NUL until `used` is reached.
 */
#include "tester/call_log.h"

#include <cstring>

struct CallLog {
    char bytes[call_log_bytes]; // texts back to back, each with its NUL
    int used;
    int kept;
    int received;
};
static CallLog call_log;

void call_log_clear() {
    call_log.used = 0;
    call_log.kept = 0;
    call_log.received = 0;
}

int call_log_add(const char* text) {
    call_log.received++;
    const size_t length = std::strlen(text) + 1;
    // A text that does not fit whole is refused rather than cut, so every kept entry stays
    // NUL-terminated and the walk never runs past `used`.
    if (length > static_cast<size_t>(call_log_bytes - call_log.used))
        return 0;
    std::memcpy(call_log.bytes + call_log.used, text, length);
    call_log.used += static_cast<int>(length);
    call_log.kept++;
    return 1;
}

int call_log_received() {
    return call_log.received;
}

int call_log_kept() {
    return call_log.kept;
}

const char* call_log_first() {
    return call_log.kept > 0 ? call_log.bytes : nullptr;
}

const char* call_log_next(const char* text) {
    const char* next = text + std::strlen(text) + 1;
    return next < call_log.bytes + call_log.used ? next : nullptr;
}
