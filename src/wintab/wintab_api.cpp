#include "wintab/wintab_api.h"

#include <cstdint>
#include <cstring>

#include "win32/entry_point.h"
#include "wintab/wintab_texts.h"

WintabApi wintab_api;

// Tried in this order; the second is resolved by the system's library search.
static constexpr const char* driver_file_names[] = {"wintab32.dll", "plug-ins\\wintab32.dll"};

static HMODULE load_driver_module() {
    for (const char* file_name : driver_file_names) {
        HMODULE module = LoadLibraryA(file_name);
        if (module)
            return module;
    }
    return nullptr;
}

int load_wintab() {
    if (wintab_api.driver_module)
        unload_wintab();
    HMODULE module = load_driver_module();
    if (!module)
        return 0;
    wintab_api.driver_module = module;
#define WINTAB_BIND_ENTRY(result, name, parameters)                                                          \
    wintab_api.name = lookup_entry_point<name##_t>(module, #name);
    WINTAB_ENTRY_POINTS(WINTAB_BIND_ENTRY)
#undef WINTAB_BIND_ENTRY
    if (wintab_api.WTInfoA && wintab_api.WTOpenA && wintab_api.WTClose)
        return 1;
    // Without these three the driver is of no use: it counts as not loadable.
    unload_wintab();
    return 0;
}

void unload_wintab() {
    if (wintab_api.driver_module) {
        FreeLibrary(wintab_api.driver_module);
        // No entry point may outlive its module: PluginFin tests WTClose without looking at the module.
        wintab_api = WintabApi{};
    }
}

static int entry_present(WintabEntry entry) {
    switch (entry) {
    case WintabEntry::none:
        return 1;
#define WINTAB_ENTRY_PRESENT(result, name, parameters)                                                       \
    case WintabEntry::name:                                                                                  \
        return wintab_api.name != nullptr;
        WINTAB_ENTRY_POINTS(WINTAB_ENTRY_PRESENT)
#undef WINTAB_ENTRY_PRESENT
    }
    return 0;
}

int require_wintab(HostValue result, WintabEntry entry) {
    // A failed load is not remembered: a driver installed later is picked up by the next command.
    if (!wintab_api.driver_module)
        load_wintab();
    if (!wintab_api.driver_module) {
        set_text_literal(result, wintab_load_failed_text);
        return 0;
    }
    if (!entry_present(entry)) {
        set_text_literal(result, wintab_entry_missing_text);
        return 0;
    }
    return 1;
}

// Every answer of the opening lands here first: the driver writes as many bytes as it says, whatever record
// the caller keeps.
static constexpr int info_answer_room_size = 65536;
static unsigned char info_answer_room[info_answer_room_size];

int receive_info(UINT category, UINT index, void* out, int out_size) {
    std::memset(out, 0, static_cast<size_t>(out_size));
    if (out_size > info_answer_room_size)
        return 0;
    if (wintab_api.WTInfoA == nullptr)
        return 0;
    // The size first: an answer larger than the room is not fetched at all. A driver that gives no size for a
    // null output may still answer into a buffer, as the report also allows.
    const int32_t stated = static_cast<int32_t>(wintab_api.WTInfoA(category, index, nullptr));
    // Read as a signed number, a size of 2 GiB or more is negative: too large as well.
    if (stated < 0 || stated > info_answer_room_size)
        return 0;
    // What the caller keeps reads zeros where a driver wrote less than it said.
    std::memset(info_answer_room, 0, static_cast<size_t>(out_size));
    const int32_t answered = static_cast<int32_t>(wintab_api.WTInfoA(category, index, info_answer_room));
    if (answered <= 0)
        return answered;
    std::memcpy(out, info_answer_room, static_cast<size_t>(answered < out_size ? answered : out_size));
    return answered;
}
