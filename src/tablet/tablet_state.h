// The one tablet context the plug-in keeps, and what it knows about its packets.
#pragma once

#include "tablet/packet_layout.h"
#include "wintab/wintab_types.h"

// The most packets one fetch from the driver's queue takes, and so the most the packet buffer is made for.
inline constexpr int32_t largest_fetch_packets = 64;

struct TabletState {
    HCTX context;
    int is_open;
    // 1 between "WT有効" and "WT無効" (or the closing): packets are fetched only then.
    int is_enabled;
    int mouse_mode;
    char* handler_name;
    unsigned char* packet_buffer;
    int32_t buffer_capacity;
    // Counts the packet buffers made, so that whoever marks a buffer's contents knows when it is another.
    uint32_t buffer_generation;
    PacketLayout layout;
    // The open context's lcMsgBase: its packet message is this plus WT_PACKET's offset, its notifications follow.
    UINT message_base;
};
extern TabletState tablet_state;

void close_context();
