// Script commands on the tablet context: close, enable, disable, and naming the packet handler. Opening it,
// "WT初期化", is in tablet/open_context.h.
#pragma once

#include "host_sdk/host_api.h"

HostValue __stdcall cmd_wt_dispose(ArgList args);
HostValue __stdcall cmd_wt_enable(ArgList args);
HostValue __stdcall cmd_wt_disable(ArgList args);
HostValue __stdcall cmd_wt_set_event(ArgList args);

// Closes the open context, if any, and stops its drain timer; the hook and the packet buffer stay.
void close_context();
