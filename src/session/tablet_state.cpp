/*
 * Keeps the plug-in's one tablet record and the two blocks it holds on the heap: the packet buffer
 * and a copy of the handler's name. Both blocks are made through replaceable allocator pointers
 * and released with std::free. The packet buffer's size is the count times the layout's packet
 * size, so the layout has to be chosen before the buffer is reserved.
 */
#include "session/tablet_state.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "text/bounded_text.h"

TabletState tablet_state;
PacketBufferAllocator packet_buffer_allocator = std::malloc;
void* (*handler_name_allocator)(size_t size) = std::malloc;

int reserve_packet_buffer(int32_t count) {
    PacketBuffer& buffer = tablet_state.packet_buffer;
    // A capacity left behind without its buffer counts for nothing.
    const int32_t present_capacity = buffer.packets != nullptr ? buffer.capacity : 0;
    const int32_t capacity = count > present_capacity ? count : present_capacity;
    const size_t bytes = static_cast<size_t>(capacity) * static_cast<size_t>(tablet_state.layout.packet_size);
    // The block is reused only if it also has the bytes needed at the present packet size. For
    // example, 64 packets made for a 20-byte layout take 1280 bytes, but a 24-byte layout then
    // needs 1536, so the block is made again.
    if (count <= present_capacity && bytes <= buffer.bytes)
        return 1;
    // The old block goes first, so a failed allocation leaves no buffer with capacity 0.
    release_packet_buffer();
    void* block = packet_buffer_allocator(bytes);
    if (block == nullptr)
        return 0;
    buffer.packets = static_cast<unsigned char*>(block);
    buffer.bytes = bytes;
    buffer.capacity = capacity;
    // Only a newly made block bumps the generation.
    ++buffer.generation;
    return 1;
}

void release_packet_buffer() {
    PacketBuffer& buffer = tablet_state.packet_buffer;
    unsigned char* old_block = buffer.packets;
    buffer.packets = nullptr;
    buffer.bytes = 0;
    // No capacity without its buffer: the next opening allocates afresh.
    buffer.capacity = 0;
    std::free(old_block);
}

void store_handler_name(const char* text) {
    size_t length = std::strlen(text);
    // Keeping the length below INT_MAX lets length + 1 fit in an int.
    if (length >= static_cast<size_t>(INT_MAX))
        return;
    int size = static_cast<int>(length) + 1;
    char* copy = static_cast<char*>(handler_name_allocator(static_cast<size_t>(size)));
    if (!copy)
        return;
    TextBuilder name;
    text_start(name, copy, size);
    text_append(name, text, size - 1);
    tablet_state.handler_name = copy;
}

void release_handler_name() {
    char* old_name = tablet_state.handler_name;
    // The name is cleared before it is freed, so the record never points at freed memory.
    tablet_state.handler_name = nullptr;
    std::free(old_name);
}

void release_tablet_memory() {
    release_handler_name();
    release_packet_buffer();
}
