// Tablet packets to script calls. Runs inside the host main window's message dispatch.
#include "events/packet_dispatch.h"

#include <cstdint>
#include <cstring>

#include "events/call_text.h"
#include "host_sdk/host_api.h"
#include "packets/packet_layout.h"
#include "session/tablet_state.h"
#include "text/bounded_text.h"
#include "wintab/wintab_api.h"

// A drain walks its own copy of the packets it fetched: a handler may reopen the tablet (freeing
// packet_buffer) while the drain is still delivering, and every fetched packet must still reach the handler
// as it was, read with the layout it was fetched with.
static constexpr int largest_packet_bytes = base_packet_size + 3 * packet_word_size + packet_triple_size;
static_assert(largest_packet_bytes == 40);
static unsigned char drained_copy[largest_fetch_packets * largest_packet_bytes];
// One drain at a time: a handler that lets messages be dispatched asks for another, which the running drain
// makes after its current packets, so that every packet reaches the handler in the order it was queued.
static int draining;
static int drain_asked_again;

static void dispatch_with_layout(const unsigned char* packet, const PacketLayout& layout) {
    const char* handler_name = tablet_state.handler_name;
    if (handler_name == nullptr)
        return;
    const int length =
        build_call_text(text_buffer, text_buffer_size, handler_name, layout, packet, layout.packet_size);
    if (length < 0)
        return;
    if (host_api.kumo_eval == nullptr)
        return;
    HostValue value = host_api.kumo_eval(text_buffer);
    if (value != nullptr && host_api.kumo_var_free != nullptr)
        host_api.kumo_var_free(value);
}

void dispatch_packet(const unsigned char* packet) {
    dispatch_with_layout(packet, tablet_state.layout);
}

// Packets are fetched only from an open, enabled context, into a buffer made for its packets.
static int may_fetch() {
    return tablet_state.is_open && tablet_state.is_enabled && wintab_api.driver_module != nullptr &&
           tablet_state.packet_buffer.packets != nullptr && tablet_state.packet_buffer.capacity >= 1;
}

// Between fetches every slot of the packet buffer begins with this word, which no packet does (it would be
// the cursor): a slot that the driver counts but did not write still begins with it.
static constexpr uint32_t unwritten_word = 0xA5A5A5A5;
// The buffer whose slots carry the word, as far as they do: made afresh when the opening made a new buffer.
static uint32_t stamped_generation;
static int32_t stamped_slots;
static int32_t stamped_packet_size;

static void stamp_slots(int first, int count, int packet_size) {
    for (int slot = first; slot < count; ++slot)
        std::memcpy(tablet_state.packet_buffer.packets + static_cast<size_t>(slot) * packet_size,
                    &unwritten_word, sizeof unwritten_word);
}

static int is_unwritten(int slot, int packet_size) {
    uint32_t word;
    std::memcpy(&word, tablet_state.packet_buffer.packets + static_cast<size_t>(slot) * packet_size,
                sizeof word);
    return word == unwritten_word;
}

// The most packets one drain hands to the handler: a driver that always answers a full fetch (one that
// never removes what it gives) cannot keep the host's thread in a drain. What is left waits for the next.
static constexpr int drained_packets_at_most = 1024;
static int drained_so_far;

// Fetches up to one buffer's worth of the oldest queued packets and hands each to the handler, oldest first.
// Returns 1 when the fetch was full (more may wait).
static int drain_once() {
    const PacketLayout layout = tablet_state.layout;
    if (layout.packet_size < packet_word_size || layout.packet_size > largest_packet_bytes)
        return 0;
    int requested = tablet_state.packet_buffer.capacity;
    if (requested > largest_fetch_packets)
        requested = largest_fetch_packets;
    if (stamped_generation != tablet_state.packet_buffer.generation ||
        stamped_packet_size != layout.packet_size || stamped_slots < requested) {
        stamp_slots(0, requested, layout.packet_size);
        stamped_generation = tablet_state.packet_buffer.generation;
        stamped_packet_size = layout.packet_size;
        stamped_slots = requested;
    }
    const int answered =
        wintab_api.WTPacketsGet(tablet_state.context, requested, tablet_state.packet_buffer.packets);
    // A count beyond what was asked for cannot be in the buffer, and the driver's counting is not to be trusted
    // for another fetch. Packets it counts but did not write are not handed on.
    const int claimed = answered > requested ? requested : answered;
    int count = claimed;
    while (count > 0 && is_unwritten(count - 1, layout.packet_size))
        --count;
    if (count <= 0)
        return 0;
    std::memcpy(drained_copy, tablet_state.packet_buffer.packets,
                static_cast<size_t>(count) * layout.packet_size);
    stamp_slots(0, claimed, layout.packet_size);
    drained_so_far += count;
    for (int index = 0; index < count; ++index)
        dispatch_with_layout(drained_copy + static_cast<size_t>(index) * layout.packet_size, layout);
    return count == requested && answered == requested && drained_so_far < drained_packets_at_most;
}

void drain_queue() {
    if (draining) {
        drain_asked_again = 1;
        return;
    }
    if (wintab_api.WTPacketsGet == nullptr)
        return;
    draining = 1;
    drained_so_far = 0;
    // Until the queue is found empty, and once more whenever a handler's message dispatch asked for it. A
    // handler that disables, closes or reopens the tablet ends the drain at the next fetch.
    do {
        drain_asked_again = 0;
        while (may_fetch() && drain_once()) {
        }
    } while (drain_asked_again && drained_so_far < drained_packets_at_most && may_fetch());
    draining = 0;
}

void on_packet_message(WPARAM wparam, LPARAM lparam) {
    if (!may_fetch())
        return;
    HCTX message_context = reinterpret_cast<HCTX>(lparam);
    // The whole queue, in order: a driver also queues packets for which it posts no message (the pen coming
    // into and leaving proximity), which fetching only the named packet would skip or leave behind.
    if (message_context == tablet_state.context && wintab_api.WTPacketsGet != nullptr) {
        drain_queue();
        return;
    }
    if (wintab_api.WTPacket == nullptr)
        return;
    // The call text is built before any handler can run, so the buffer need not outlive this call. The packet
    // lands in the first slot, which then no longer carries the unwritten word.
    stamped_slots = 0;
    if (wintab_api.WTPacket(message_context, static_cast<UINT>(wparam), tablet_state.packet_buffer.packets))
        dispatch_packet(tablet_state.packet_buffer.packets);
}

void on_mouse_move() {
    if (!may_fetch() || wintab_api.WTPacketsGet == nullptr)
        return;
    // Raising the context only helps: a driver without WTOverlap still gives its packets.
    if (wintab_api.WTOverlap != nullptr)
        wintab_api.WTOverlap(tablet_state.context, TRUE);
    drain_queue();
}
