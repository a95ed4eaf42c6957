// The plug-in's one tablet context as the tablet commands leave it and the packet dispatch reads it: the
// context, what its packets hold, the buffer they are fetched into and the handler they go to. It lies below
// both, so that the dispatch reads it without reaching up into the commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packets/packet_layout.h"
#include "wintab/wintab_types.h"

// The most packets one fetch from the driver's queue takes, and so the most the packet buffer is made for.
inline constexpr int32_t largest_fetch_packets = 64;

// The block that packets are fetched into. Made and released only here.
struct PacketBuffer {
    unsigned char* packets;
    // Bytes of the block: reusing it for a larger packet than it was made for must not leave it short of
    // `capacity` packets.
    size_t bytes;
    int32_t capacity;
    // Counts the blocks made, so that whoever marks a block's contents knows when it is another.
    uint32_t generation;
};

struct TabletState {
    HCTX context;
    int is_open;
    // 1 between "WT有効" and "WT無効" (or the closing): packets are fetched only then.
    int is_enabled;
    int mouse_mode;
    char* handler_name;
    PacketBuffer packet_buffer;
    PacketLayout layout;
    // The open context's lcMsgBase: its packet message is this plus WT_PACKET's offset, its notifications follow.
    UINT message_base;
};
extern TabletState tablet_state;

// Gets `bytes` bytes for the packet buffer, or null. What it returns is released with std::free.
using PacketBufferAllocator = void* (*)(size_t bytes);
extern PacketBufferAllocator packet_buffer_allocator; // std::malloc unless replaced
// Allocates the copy of the handler name (std::malloc; freed with std::free). Tests swap in a failing one.
extern void* (*handler_name_allocator)(size_t size);

// Room for `count` packets of the layout's size, reusing the present buffer when it is large enough. 1 on
// success; 0 with no buffer at all (null, capacity 0).
int reserve_packet_buffer(int32_t count);
void release_packet_buffer();
// Keeps a copy of `text` as the handler's name. The name is made whole before it is published: when no room
// can be had the handler stays unnamed.
void store_handler_name(const char* text);
void release_handler_name();
// Everything the record holds on the heap: the handler's name and the packet buffer.
void release_tablet_memory();
