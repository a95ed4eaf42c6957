// The plug-in loaded as the kumogiri host loads it: from the tester's own folder, its exports bound by name,
// PluginInit given the runtime module (the tester program itself), then ImportKumoFunction.
#pragma once

#include <windows.h>

#include "tester/program_folder.h"

inline constexpr int plugin_path_size = program_path_size;
inline constexpr int plugin_description_size = 256;
inline constexpr int plugin_file_version_size = 32; // "65535.65535.65535.65535"

enum PluginLoadResult {
    plugin_loaded = 1,
    plugin_missing = 0,        // no file of that name in the folder
    plugin_not_loadable = -1,  // the file is there but Windows would not load it
    plugin_lacks_exports = -2, // a DLL without the entry points of a kumogiri plug-in
    plugin_too_new = -3,       // it requires a newer interface than the tester's runtime offers
};

struct LoadedPlugin {
    wchar_t path[plugin_path_size];            // where it was looked for
    DWORD load_error;                          // GetLastError() of a failed load
    int version;                               // PluginVersion()
    int require;                               // PluginRequire()
    int subclassing;                           // PluginInit()'s answer
    char description[plugin_description_size]; // PluginInfo()'s text, code page 932
    // The file version of its version resource ("1.0.0.0"); empty when it has none or it cannot be read.
    wchar_t file_version[plugin_file_version_size];
};

// Loads `file_name` from the folder of the running program and starts it. One plug-in at a time.
int load_plugin(const wchar_t* file_name, LoadedPlugin& plugin);
// PluginFin, then the module is freed. Does nothing when none is loaded.
void unload_plugin();
