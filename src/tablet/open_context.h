// Opening the plug-in's one tablet context.
#pragma once

#include "host_sdk/host_api.h"

// "WT初期化": opens the plug-in's one tablet context, in mouse mode for the option "マウスモード" or
// "MOUSEモード", else in pen mode.
HostValue __stdcall cmd_wt_init(ArgList args);

// The most packets one opening asks the driver to queue: seconds of a fast tablet (about five at 200 packets a
// second), for a handler slower than the tablet. The packet buffer holds one fetch of them (largest_fetch_packets).
inline constexpr int largest_queue_packets = 1024;
