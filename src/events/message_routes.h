// Which messages of the hooked window are the tablet's, and the packet road each takes. The window hook asks;
// the routes know the open context's message base and the drain timer.
#pragma once

#include <windows.h>

// While the tablet is enabled, a timer on the hooked window drains the driver's queue: packets that the driver
// queued without a message, and the last ones of a stroke after which nothing moves, still arrive.
inline constexpr UINT drain_timer_interval_ms = 25;
void start_drain_timer();
void stop_drain_timer();
// The driver's notifications that follow the packet message: base + 1 to base + 7.
inline constexpr UINT last_notification_offset = 7;
// Hands a message of the hooked window to its packet road while a context is open. 1 when the message was
// the tablet's alone (its answer in `result`); 0 when it goes on to the host, as a mouse move does after the
// queue is drained.
int route_tablet_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
