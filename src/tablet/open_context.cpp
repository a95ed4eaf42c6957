// "WT初期化": opening the plug-in's one tablet context.
#include "tablet/open_context.h"

#include <cstdint>
#include <cstring>

#include "events/window_hook.h"
#include "host_sdk/host_api.h"
#include "packets/packet_layout.h"
#include "session/tablet_state.h"
#include "tablet/mode_option.h"
#include "tablet/open_texts.h"
#include "tablet/screen_area.h"
#include "tablet/tablet_commands.h"
#include "tablet/tablet_texts.h"
#include "text/bounded_text.h"
#include "wintab/wintab_api.h"

static constexpr char context_name[] = "WinTab plugin for kumogiri";
// A context's messages run from its base to base + 15; they stay below the registered messages (0xC000).
static constexpr UINT last_message_base = 0xC000 - 16;
static_assert(sizeof(context_name) <= context_name_size);

static AxisBounds bounds_of(const AXIS& axis) {
    return AxisBounds{static_cast<int32_t>(axis.axMin), static_cast<int32_t>(axis.axMax), axis.axResolution};
}

// Asks the first device for the axes the layout depends on. Each answer is received into room of the size the
// driver states and cut to the three axes read here; a short answer leaves zeros (no resolution).
static DeviceAxisAnswers probe_first_device() {
    DeviceAxisAnswers answers{};
    AXIS axes[3];
    const UINT device = WTI_DEVICES + 0;

    answers.z_answer = receive_info(device, DVC_Z, axes, sizeof axes);
    answers.z = bounds_of(axes[0]);

    answers.pressure_answer = receive_info(device, DVC_NPRESSURE, axes, sizeof axes);
    answers.pressure = bounds_of(axes[0]);

    answers.tangent_answer = receive_info(device, DVC_TPRESSURE, axes, sizeof axes);
    answers.tangent = bounds_of(axes[0]);

    answers.orientation_answer = receive_info(device, DVC_ORIENTATION, axes, sizeof axes);
    answers.azimuth = bounds_of(axes[0]);
    answers.altitude = bounds_of(axes[1]);
    answers.twist = bounds_of(axes[2]);
    return answers;
}

static ScreenArea system_area_of(const LOGCONTEXTA& record) {
    return ScreenArea{record.lcSysOrgX, record.lcSysOrgY, record.lcSysExtX, record.lcSysExtY};
}

// Mouse mode's positions are the pointer's: screen pixels over the area the tablet moves the pointer in,
// which may be the whole desktop of several monitors (with a corner left of or above the primary monitor's).
static ScreenArea mouse_mode_area(const LOGCONTEXTA& system_context) {
    ScreenArea stated[2] = {system_area_of(system_context), ScreenArea{}};
    LOGCONTEXTA digitizing;
    if (receive_info(WTI_DEFCONTEXT, 0, &digitizing, sizeof digitizing) > 0)
        stated[1] = system_area_of(digitizing);
    const ScreenArea virtual_screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                    GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                    GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    return choose_mapped_area(stated, 2, virtual_screen);
}

// The message base the context is opened with: the driver's, unless it lies where the host's own messages are
// (below WM_USER) or reaches into the range of registered messages; then Wintab's default.
static UINT usable_message_base(UINT driver_base) {
    if (driver_base < WM_USER || driver_base > last_message_base)
        return WT_DEFBASE;
    return driver_base;
}

// The default context turned into ours; every field not named here keeps the driver's value.
static void prepare_context(LOGCONTEXTA& record, int mouse_mode, WTPKT packet_mask) {
    std::memset(record.lcName, 0, sizeof record.lcName);
    TextBuilder name;
    text_start(name, record.lcName, context_name_size);
    text_append_literal(name, context_name);
    // Both modes are told of their packets by message: in mouse mode too, so that packets arrive wherever the
    // pointer is (over a child window of the host's, say, which takes the mouse moves).
    record.lcOptions |= CXO_MESSAGES;
    record.lcMsgBase = usable_message_base(record.lcMsgBase);
    record.lcPktData = packet_mask;
    record.lcPktMode = 0;
    record.lcMoveMask = packet_mask;
    record.lcBtnUpMask = record.lcBtnDnMask;
    if (mouse_mode) {
        // Screen pixels, Y growing downward.
        const ScreenArea area = mouse_mode_area(record);
        record.lcOutOrgX = area.left;
        record.lcOutOrgY = area.top;
        record.lcOutExtX = area.width;
        record.lcOutExtY = -area.height;
    } else {
        record.lcOutOrgX = 0;
        record.lcOutOrgY = 0;
        record.lcOutExtX = record.lcInExtX;
        record.lcOutExtY = record.lcInExtY;
    }
}

// Asks for queue sizes from the largest down by halving, none below `smallest`: the first size the driver
// grants, or -1.
static int ask_for_queue(HCTX context, int smallest) {
    for (int n = largest_queue_packets; n >= smallest; n /= 2) {
        if (wintab_api.WTQueueSizeSet(context, n))
            return n;
        if (n == 0)
            break;
    }
    return -1;
}

// Asks for the largest queue the driver grants, down to none, and returns the size the driver then reports
// (0: no queue).
static int32_t negotiate_queue(HCTX context) {
    int n = ask_for_queue(context, 0);
    if (n < 0)
        n = 0;
    if (wintab_api.WTQueueSizeGet != nullptr)
        n = wintab_api.WTQueueSizeGet(context);
    return n;
}

// A script's handler may take longer than the tablet takes for a packet, and a driver announces packets in
// bursts when it reads its device in batches: a queue of seconds keeps them all. A refusal is never a failure
// here. A driver may drop its queue when it refuses a size, so sizes are tried down to the one it had, which
// is then asked for again. Returns the packets the queue holds as far as the driver tells (at least 1).
static int32_t widen_pen_queue(HCTX context) {
    if (wintab_api.WTQueueSizeSet == nullptr)
        return 1;
    const int original = wintab_api.WTQueueSizeGet != nullptr ? wintab_api.WTQueueSizeGet(context) : 0;
    const int granted = ask_for_queue(context, original > 0 ? original + 1 : 1);
    if (granted < 0 && original > 0 && original < largest_queue_packets)
        wintab_api.WTQueueSizeSet(context, original);
    int n = wintab_api.WTQueueSizeGet != nullptr ? wintab_api.WTQueueSizeGet(context) : 0;
    if (n <= 0)
        n = granted > 0 ? granted : original;
    return n > 0 ? n : 1;
}

// A failure after the context was opened: nothing of it is left in the driver, nor a hook on the window.
static void abandon_opened_context() {
    wintab_api.WTClose(tablet_state.context);
    tablet_state.context = nullptr;
    remove_hook();
}

HostValue __stdcall cmd_wt_init(ArgList args) {
    HostValue result = host_api.kumo_var_new(nullptr);
    if (!require_wintab(result, WintabEntry::WTInfoA) || !require_wintab(result, WintabEntry::WTOpenA))
        return result;

    HostValue option = host_api.kumo_getFuncArg(args, 0);
    const int mouse_mode = is_mouse_mode_option(option != nullptr ? value_text(option) : nullptr);
    tablet_state.mouse_mode = mouse_mode;

    if (mouse_mode) {
        if (!require_wintab(result, WintabEntry::WTQueueSizeSet) ||
            !require_wintab(result, WintabEntry::WTPacketsGet) ||
            !require_wintab(result, WintabEntry::WTOverlap))
            return result;
    } else if (!require_wintab(result, WintabEntry::WTPacket)) {
        return result;
    }

    if (tablet_state.is_open) {
        if (!require_wintab(result, WintabEntry::WTClose))
            return result;
        close_context();
    }

    LOGCONTEXTA record;
    if (receive_info(mouse_mode ? WTI_DEFSYSCTX : WTI_DEFCONTEXT, 0, &record, sizeof record) <= 0) {
        set_text_literal(result, open_message_no_tablet);
        return result;
    }

    choose_packet_layout(tablet_state.layout, probe_first_device());
    prepare_context(record, mouse_mode, tablet_state.layout.packet_mask);

    if (!install_hook()) {
        remove_hook();
        set_text_literal(result, open_message_hook_failed);
        return result;
    }

    tablet_state.context = wintab_api.WTOpenA(hooked_window(), &record, FALSE);
    if (tablet_state.context == nullptr) {
        remove_hook();
        set_text_literal(result, open_message_open_failed);
        return result;
    }

    const int32_t count =
        mouse_mode ? negotiate_queue(tablet_state.context) : widen_pen_queue(tablet_state.context);
    if (count <= 0) {
        abandon_opened_context();
        set_text_literal(result, open_message_no_queue);
        return result;
    }

    // The buffer holds one fetch; a drain fetches again until the queue is empty.
    if (!reserve_packet_buffer(count < largest_fetch_packets ? count : largest_fetch_packets)) {
        abandon_opened_context();
        set_text_literal(result, open_message_no_buffer);
        return result;
    }

    tablet_state.message_base = record.lcMsgBase;
    tablet_state.is_enabled = 0;
    tablet_state.is_open = 1;
    set_text_literal(result, command_ok_text);
    return result;
}
