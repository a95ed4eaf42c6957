#include "events/message_routes.h"

#include "events/packet_dispatch.h"
#include "events/window_hook.h"
#include "session/tablet_state.h"

// The drain timer's identifier: an address of ours, which no identifier of the host's timers is.
static const char drain_timer_marker = 0;
static UINT_PTR drain_timer_id() {
    return reinterpret_cast<UINT_PTR>(&drain_timer_marker);
}

void start_drain_timer() {
    if (hooked_window())
        SetTimer(hooked_window(), drain_timer_id(), drain_timer_interval_ms, nullptr);
}

void stop_drain_timer() {
    if (hooked_window())
        KillTimer(hooked_window(), drain_timer_id());
}

int route_tablet_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    if (!tablet_state.is_open)
        return 0;
    if (message == WM_MOUSEMOVE) {
        // The host handles every mouse move itself, after the queue is drained.
        on_mouse_move();
        return 0;
    }
    if (message == WM_TIMER && wparam == drain_timer_id()) {
        drain_queue();
        *result = 0;
        return 1;
    }
    // The context's messages follow its message base: the packet message first, then the driver's
    // notifications (the pen coming near or leaving, say), each a sign that packets may wait.
    const UINT base = tablet_state.message_base;
    if (message == base) {
        on_packet_message(wparam, lparam);
        *result = 0;
        return 1;
    }
    if (message > base && message <= base + last_notification_offset)
        drain_queue();
    return 0;
}
