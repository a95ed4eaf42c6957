// The plug-in's entry points for a suite that links the plug-in's modules (kumo_plugin) instead of loading
// the DLL, so that it can read their module-wide records after each step.
#pragma once

#include "plugin/plugin_exports.h"
#include "plugin_session.h"

inline PluginEntries linked_plugin_entries() {
    return PluginEntries{PluginInit, ImportKumoFunction, PluginFin};
}
