// The opening's allocation of the packet buffer, replaceable so that a failed allocation can be shown.
#pragma once

#include <cstddef>

#include "host_sdk/host_api.h"

// "WT初期化": opens the plug-in's one tablet context, in mouse mode for the option "マウスモード" or
// "MOUSEモード", else in pen mode.
HostValue __stdcall cmd_wt_init(ArgList args);

// Gets `bytes` bytes for the packet buffer, or null. What it returns is released with std::free.
using PacketBufferAllocator = void* (*)(size_t bytes);
extern PacketBufferAllocator packet_buffer_allocator; // std::malloc unless replaced

// The most packets one opening asks the driver to queue: seconds of a fast tablet (about five at 200 packets a
// second), for a handler slower than the tablet. The packet buffer holds one fetch of them (largest_fetch_packets).
inline constexpr int largest_queue_packets = 1024;
