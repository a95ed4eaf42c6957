// Every call text received since the session began, kept as the plug-in wrote it (code page 932), for the
// canvas to redraw from and for saving. No Win32 here: it builds natively for the sanitizer run.
#pragma once

inline constexpr int received_calls_bytes = 8 * 1024 * 1024; // about 100 000 calls of the usual length

// Empties the record.
void received_calls_clear();
// Keeps a copy of `text`; 0 when the record is full (the call is still counted).
int received_calls_add(const char* text);
// Calls received since the last clear, kept or not.
int received_calls_count();
// Calls kept.
int received_calls_kept();
// The kept texts in order: the first, then each one after `text`; null after the last.
const char* received_calls_first();
const char* received_calls_next(const char* text);
