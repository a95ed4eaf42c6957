// Tablet packets to script calls: the roads by which the driver's queue is drained, and one packet's dispatch.
#pragma once

#include <windows.h>

// A packet message (the base of the context's messages): drains the context's queue, or, for a driver without
// WTPacketsGet or a message of another context, fetches the one packet it names.
void on_packet_message(WPARAM wparam, LPARAM lparam);
// A mouse move over the host's window: raises the context and drains its queue.
void on_mouse_move();
// Any other sign that packets may wait (the drain timer, the driver's other notifications): drains the queue.
void drain_queue();
void dispatch_packet(const unsigned char* packet);
