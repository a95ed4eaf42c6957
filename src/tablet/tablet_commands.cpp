#include "tablet/tablet_commands.h"

#include "events/message_routes.h"
#include "events/window_hook.h"
#include "session/tablet_state.h"
#include "tablet/tablet_texts.h"
#include "wintab/wintab_api.h"

void close_context() {
    if (!tablet_state.is_open)
        return;
    // The record is closed before the driver is called, so nothing reached from WTClose sees a dead handle.
    HCTX context = tablet_state.context;
    tablet_state.context = nullptr;
    tablet_state.is_open = 0;
    tablet_state.is_enabled = 0;
    stop_drain_timer();
    if (context && wintab_api.WTClose)
        wintab_api.WTClose(context);
}

HostValue __stdcall cmd_wt_dispose(ArgList) {
    HostValue result = host_api.kumo_var_new(nullptr);
    if (!require_wintab(result, WintabEntry::WTClose))
        return result;
    close_context();
    // Also without an open context: a hook left behind by a failed opening goes too.
    remove_hook();
    set_text_literal(result, command_ok_text);
    return result;
}

static HostValue switch_context(BOOL enable) {
    HostValue result = host_api.kumo_var_new(nullptr);
    if (!require_wintab(result, WintabEntry::WTEnable))
        return result;
    if (!tablet_state.is_open) {
        set_text_literal(result, tablet_not_open_text);
        return result;
    }
    wintab_api.WTEnable(tablet_state.context, enable);
    tablet_state.is_enabled = enable ? 1 : 0;
    if (enable)
        start_drain_timer();
    else
        stop_drain_timer();
    set_text_literal(result, command_ok_text);
    return result;
}

HostValue __stdcall cmd_wt_enable(ArgList) {
    return switch_context(TRUE);
}
HostValue __stdcall cmd_wt_disable(ArgList) {
    return switch_context(FALSE);
}

HostValue __stdcall cmd_wt_set_event(ArgList args) {
    HostValue argument = host_api.kumo_getFuncArg(args, 0);
    const char* text = argument ? value_text(argument) : nullptr;
    HostValue result = host_api.kumo_var_new(nullptr);
    release_handler_name();
    // Any text is taken byte for byte, however long: a name too long for one call text is the dispatch's to
    // drop.
    if (text && text[0])
        store_handler_name(text);
    return result;
}
