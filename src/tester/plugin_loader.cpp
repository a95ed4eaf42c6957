#include "tester/plugin_loader.h"

#include <cstdio>

#include "tester/tester_runtime.h"
#include "win32/entry_point.h"

using GetFileVersionInfoSizeW_t = DWORD(WINAPI*)(const wchar_t* path, DWORD* handle);
using GetFileVersionInfoW_t = BOOL(WINAPI*)(const wchar_t* path, DWORD handle, DWORD size, void* data);
using VerQueryValueW_t = BOOL(WINAPI*)(const void* block, const wchar_t* sub_block, void** value,
                                       UINT* length);
inline constexpr DWORD version_info_size = 8192; // a plug-in's version resource is well under 2 KB
inline constexpr DWORD fixed_file_info_signature = 0xFEEF04BD;

using PluginNumber_t = int(WINAPI*)();
using PluginInfo_t = int(WINAPI*)(char* buffer, DWORD length);
using PluginInit_t = int(WINAPI*)(HMODULE runtime);
using PluginProcedure_t = void(WINAPI*)();

struct PluginEntryPoints {
    HMODULE module;
    PluginNumber_t PluginVersion;
    PluginNumber_t PluginRequire;
    PluginInfo_t PluginInfo;
    PluginInit_t PluginInit;
    PluginProcedure_t ImportKumoFunction;
    PluginProcedure_t PluginFin;
};
static PluginEntryPoints plugin_api;

// The file version of the version resource of the file at `path`, as four numbers. version.dll is bound
// when it is needed rather than imported, so that the shipped tester imports only what it always did and
// still starts where that DLL could not be loaded (it then shows no version).
static void read_file_version(const wchar_t* path, wchar_t (&version)[plugin_file_version_size]) {
    static unsigned char data[version_info_size];
    version[0] = L'\0';
    HMODULE library = LoadLibraryW(L"version.dll");
    if (!library)
        return;
    const auto size_of = lookup_entry_point<GetFileVersionInfoSizeW_t>(library, "GetFileVersionInfoSizeW");
    const auto read_info = lookup_entry_point<GetFileVersionInfoW_t>(library, "GetFileVersionInfoW");
    const auto query = lookup_entry_point<VerQueryValueW_t>(library, "VerQueryValueW");
    DWORD handle = 0;
    const DWORD size = size_of && read_info && query ? size_of(path, &handle) : 0;
    void* value = nullptr;
    UINT length = 0;
    if (size > 0 && size <= version_info_size && read_info(path, 0, size, data) &&
        query(data, L"\\", &value, &length) && value && length >= sizeof(VS_FIXEDFILEINFO)) {
        const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        if (fixed->dwSignature == fixed_file_info_signature) {
            _snwprintf(version, plugin_file_version_size - 1, L"%lu.%lu.%lu.%lu",
                       static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                       static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
                       static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)),
                       static_cast<unsigned long>(LOWORD(fixed->dwFileVersionLS)));
            version[plugin_file_version_size - 1] = L'\0';
        }
    }
    FreeLibrary(library);
}

int load_plugin(const wchar_t* file_name, LoadedPlugin& plugin) {
    unload_plugin();
    plugin = LoadedPlugin{};
    if (!path_beside_program(file_name, plugin.path) ||
        GetFileAttributesW(plugin.path) == INVALID_FILE_ATTRIBUTES)
        return plugin_missing;
    // By full path, with the plug-in's own folder searched first for what it loads, as a host does.
    HMODULE module = LoadLibraryExW(plugin.path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        plugin.load_error = GetLastError();
        return plugin_not_loadable;
    }
    PluginEntryPoints api = {};
    api.module = module;
    api.PluginVersion = lookup_entry_point<PluginNumber_t>(module, "PluginVersion");
    api.PluginRequire = lookup_entry_point<PluginNumber_t>(module, "PluginRequire");
    api.PluginInfo = lookup_entry_point<PluginInfo_t>(module, "PluginInfo");
    api.PluginInit = lookup_entry_point<PluginInit_t>(module, "PluginInit");
    api.ImportKumoFunction = lookup_entry_point<PluginProcedure_t>(module, "ImportKumoFunction");
    api.PluginFin = lookup_entry_point<PluginProcedure_t>(module, "PluginFin");
    if (!api.PluginVersion || !api.PluginRequire || !api.PluginInfo || !api.PluginInit ||
        !api.ImportKumoFunction || !api.PluginFin) {
        FreeLibrary(module);
        return plugin_lacks_exports;
    }
    read_file_version(plugin.path, plugin.file_version);
    plugin.version = api.PluginVersion();
    plugin.require = api.PluginRequire();
    // As a host does: a plug-in that needs a newer interface than the runtime's is not started.
    if (plugin.require > runtime_interface_version) {
        FreeLibrary(module);
        return plugin_too_new;
    }
    plugin_api = api;
    // Asked for its length first, then given a buffer with room for the NUL, as its contract wants.
    const int length = api.PluginInfo(nullptr, 0);
    if (length > 0 && length < plugin_description_size)
        api.PluginInfo(plugin.description, static_cast<DWORD>(length + 1));
    plugin.description[plugin_description_size - 1] = '\0';
    plugin.subclassing = api.PluginInit(GetModuleHandleW(nullptr));
    api.ImportKumoFunction();
    return plugin_loaded;
}

void unload_plugin() {
    if (!plugin_api.module)
        return;
    plugin_api.PluginFin();
    FreeLibrary(plugin_api.module);
    plugin_api = PluginEntryPoints{};
}
