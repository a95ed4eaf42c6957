// The Wintab driver module, loaded on first use, and the availability check every tablet command begins with.
#pragma once

#include "host_sdk/host_api.h"
#include "wintab/wintab_types.h"

// One pointer per entry point of WINTAB_ENTRY_POINTS; null until loaded, and null for a name the driver lacks.
struct WintabApi {
    HMODULE driver_module;
#define WINTAB_API_FIELD(result, name, parameters) name##_t name;
    WINTAB_ENTRY_POINTS(WINTAB_API_FIELD)
#undef WINTAB_API_FIELD
};
extern WintabApi wintab_api;

// Designates one entry-point field of WintabApi for require_wintab; read after any loading the check does.
enum class WintabEntry {
    none,
#define WINTAB_ENTRY_NAME(result, name, parameters) name,
    WINTAB_ENTRY_POINTS(WINTAB_ENTRY_NAME)
#undef WINTAB_ENTRY_NAME
};

int load_wintab();
void unload_wintab();
// 1 when the driver (and the designated entry point) is usable; else 0 after storing a message in `result`.
int require_wintab(HostValue result, WintabEntry entry);
// WTInfoA into room of the size the driver states, then its first `out_size` bytes into `out` (cleared
// first, so a short answer leaves zeros). Returns the driver's answer read as a signed number (above 0:
// answered), or 0 when the driver states an answer too large to receive.
int receive_info(UINT category, UINT index, void* out, int out_size);
