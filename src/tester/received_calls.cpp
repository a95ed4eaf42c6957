/*
 * Keeps call texts in one fixed byte area, each followed by its NUL, and walks them by stepping
 * past each NUL; received counts every add, kept only the texts that fit.
 */
#include "tester/received_calls.h"

#include <cstring>

struct ReceivedCalls {
    char bytes[received_calls_bytes]; // texts back to back, each with its NUL
    int used;
    int kept;
    int received;
};
static ReceivedCalls received_calls;

void received_calls_clear() {
    received_calls.used = 0;
    received_calls.kept = 0;
    received_calls.received = 0;
}

int received_calls_add(const char* text) {
    received_calls.received++;
    const size_t length = std::strlen(text) + 1;
    // A text that does not fit is dropped, yet a shorter later one may still fit, so the kept
    // texts need not be the first ones received.
    if (length > static_cast<size_t>(received_calls_bytes - received_calls.used))
        return 0;
    std::memcpy(received_calls.bytes + received_calls.used, text, length);
    received_calls.used += static_cast<int>(length);
    received_calls.kept++;
    return 1;
}

int received_calls_count() {
    return received_calls.received;
}

int received_calls_kept() {
    return received_calls.kept;
}

const char* received_calls_first() {
    return received_calls.kept > 0 ? received_calls.bytes : nullptr;
}

const char* received_calls_next(const char* text) {
    const char* next = text + std::strlen(text) + 1;
    // used marks the end of the last kept text, so a step past it ends the walk.
    return next < received_calls.bytes + received_calls.used ? next : nullptr;
}
