// The Wintab driver module, loaded on first use, and the availability check every tablet command begins with.
#pragma once

#include "host_sdk/host_api.h"
#include "wintab/wintab_types.h"

struct WintabApi {
    HMODULE driver_module;
    WTOpenA_t WTOpenA;
    WTInfoA_t WTInfoA;
    WTClose_t WTClose;
    WTPacketsGet_t WTPacketsGet;
    WTPacket_t WTPacket;
    WTOverlap_t WTOverlap;
    WTQueueSizeSet_t WTQueueSizeSet;
    WTEnable_t WTEnable;
    WTQueueSizeGet_t WTQueueSizeGet;
};
extern WintabApi wintab_api;

// Designates one entry-point field of WintabApi for require_wintab; read after any loading the check does.
enum class WintabEntry {
    none,
    WTOpenA,
    WTInfoA,
    WTClose,
    WTPacketsGet,
    WTPacket,
    WTOverlap,
    WTQueueSizeSet,
    WTEnable,
    WTQueueSizeGet,
};

int load_wintab();
void unload_wintab();
// 1 when the driver (and the designated entry point) is usable; else 0 after storing a message in `result`.
int require_wintab(HostValue result, WintabEntry entry);
// WTInfoA into room of the size the driver states, then its first `out_size` bytes into `out` (cleared
// first, so a short answer leaves zeros). Returns the driver's answer read as a signed number (above 0:
// answered), or 0 when the driver states an answer too large to receive.
int receive_info(UINT category, UINT index, void* out, int out_size);
