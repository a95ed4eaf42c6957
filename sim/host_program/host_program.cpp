// kumo_host.exe: a small kumogiri host for tests and the demo. It makes its main window, loads the host
// runtime stand-in and the plug-in, has the plug-in register its commands, then runs a command script
// (script.cpp), printing every answer and every text the plug-in hands to kumo_eval, in UTF-8.
//
//   kumo_host.exe [--runtime PATH] [--plugin PATH] [--profile FILE] [--stroke FILE] [--out DIR]
//                 [--driver-first] [--fill-screen | --window-at X,Y,W,H] [--child-windows N]
//                 [--handler-ms N] [SCRIPT | --demo]
//
// Without SCRIPT and --demo the script is read from standard input. The runtime and the plug-in default to
// kumo_runtime.dll and kumo_wintab.dll in the program's own folder; --demo runs kumo_host_demo.txt from
// there. --profile and --stroke give the simulated driver (drivers/full beside the program, unless a script
// names another with !driver before) a profile and the stroke that !stroke loads, before the script runs;
// --out is the folder where !picture writes. Without them the program calls no control function of the
// driver until the script asks for a replay, so a virtual tablet replays its own stroke.
// --driver-first loads wintab32.dll (by the usual search) before the main window is made, as a host that
// links the driver would; --fill-screen makes the main window cover the whole screen, so that a pen anywhere
// on a real tablet is over it; --window-at puts it at a rectangle of the virtual screen (on a given monitor).
// --child-windows N nests N child windows in it, each covering its parent's client area (a drawing canvas);
// --handler-ms N makes every evaluation take N ms of computing, as an interpreter that draws. Exit code: 0
// when the script ran through, 1 when the session could not start, 2 at a script error or a missing or
// malformed --profile / --stroke file.
#include "host_session.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static const wchar_t main_window_class[] = L"KumoHostMainWindow";
static const wchar_t child_window_class[] = L"KumoHostCanvas";
static const char usage[] =
    "usage: kumo_host.exe [--runtime PATH] [--plugin PATH] [--profile FILE] "
    "[--stroke FILE] [--out DIR] [--driver-first] [--fill-screen | --window-at X,Y,W,H] "
    "[--child-windows N] [--handler-ms N] [SCRIPT | --demo]";
static constexpr int max_child_windows = 8;
static constexpr int max_handler_ms = 1000;

using PluginInit_t = int(WINAPI*)(HMODULE);
using PluginProcedure_t = void(WINAPI*)();
using kumo_var_new_t = HostValue(WINAPI*)(void*);

static kumo_var_new_t runtime_var_new;
static LONGLONG handler_ticks; // what each evaluation costs, in QueryPerformanceCounter ticks

// Computes, without looking at messages, until `ticks` have passed: an interpreter busy drawing.
static void compute_for(LONGLONG ticks) {
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    do
        QueryPerformanceCounter(&now);
    while (now.QuadPart - start.QuadPart < ticks);
}

// Every text the plug-in evaluates is printed; the answer is a new value, which the plug-in is to free.
static HostValue WINAPI print_evaluation(const char* text) {
    if (!record_evaluation(text))
        print_line("eval: " + cp932_to_utf8(text, static_cast<int>(std::strlen(text))));
    if (handler_ticks > 0)
        compute_for(handler_ticks);
    return runtime_var_new(nullptr);
}

static LRESULT CALLBACK main_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

struct Placement {
    int given; // 0: a 640x480 window where Windows puts it
    int x, y, width, height;
};

// The main window; a popup at `placement` when one is given. `child_windows` canvases are nested in it, each
// covering its parent's client area, so that the pointer is over the innermost one anywhere in the window.
static HWND create_main_window(const Placement& placement, int child_windows) {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = main_window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = main_window_class;
    if (!RegisterClassW(&window_class))
        return nullptr;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = child_window_class;
    if (child_windows > 0 && !RegisterClassW(&window_class))
        return nullptr;
    HWND window = placement.given ? CreateWindowExW(0, main_window_class, L"kumo_host", WS_POPUP, placement.x,
                                                    placement.y, placement.width, placement.height, nullptr,
                                                    nullptr, window_class.hInstance, nullptr)
                                  : CreateWindowExW(0, main_window_class, L"kumo_host", WS_OVERLAPPEDWINDOW,
                                                    CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                                    window_class.hInstance, nullptr);
    if (!window)
        return nullptr;
    HWND parent = window;
    for (int i = 0; i < child_windows; i++) {
        RECT client;
        GetClientRect(parent, &client);
        parent = CreateWindowExW(0, child_window_class, L"canvas", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                 client.bottom, parent, nullptr, window_class.hInstance, nullptr);
        if (!parent) {
            DestroyWindow(window);
            return nullptr;
        }
    }
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

// "X,Y,W,H": a rectangle of the virtual screen, W and H from 1 to 100000.
static int parse_placement(const std::string& text, Placement& placement) {
    int values[4];
    const char* cursor = text.c_str();
    for (int i = 0; i < 4; i++) {
        char* end = nullptr;
        long value = std::strtol(cursor, &end, 10);
        if (end == cursor || value < -100000 || value > 100000 || *end != (i < 3 ? ',' : '\0'))
            return 0;
        values[i] = static_cast<int>(value);
        cursor = end + 1;
    }
    if (values[2] < 1 || values[3] < 1)
        return 0;
    placement = {1, values[0], values[1], values[2], values[3]};
    return 1;
}

// A whole number from `low` to `high`; 0 for anything else.
static int parse_bounded(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        return 0;
    out = static_cast<int>(value);
    return 1;
}

static int read_file(const std::string& path, std::string& text) {
    FILE* file = _wfopen(utf8_to_wide(path).c_str(), L"rb");
    if (!file)
        return 0;
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    int ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

static std::string system_error_text(DWORD code) {
    return "Windows error " + std::to_string(code);
}

static HMODULE load_module(const std::string& path, const char* what) {
    HMODULE module = LoadLibraryW(utf8_to_wide(path).c_str());
    if (!module)
        print_error("kumo_host: cannot load " + std::string(what) + " " + path + " (" +
                    system_error_text(GetLastError()) + ")");
    return module;
}

struct Options {
    std::string runtime_path;
    std::string plugin_path;
    std::string script_path; // empty: standard input
    std::string profile_path;
    std::string stroke_path;
    std::string output_folder;
    std::string window_at;
    std::string child_windows;
    std::string handler_ms;
    int demo;
    int driver_first;
    int fill_screen;
};

static int parse_options(const std::vector<std::string>& arguments, Options& options) {
    for (size_t i = 1; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        std::string* value = argument == "--runtime"         ? &options.runtime_path
                             : argument == "--plugin"        ? &options.plugin_path
                             : argument == "--profile"       ? &options.profile_path
                             : argument == "--stroke"        ? &options.stroke_path
                             : argument == "--out"           ? &options.output_folder
                             : argument == "--window-at"     ? &options.window_at
                             : argument == "--child-windows" ? &options.child_windows
                             : argument == "--handler-ms"    ? &options.handler_ms
                                                             : nullptr;
        if (value && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
            *value = arguments[++i];
        } else if (value) {
            print_error("kumo_host: " + argument + " expects a value");
            return 0;
        } else if (argument == "--demo") {
            options.demo = 1;
        } else if (argument == "--driver-first") {
            options.driver_first = 1;
        } else if (argument == "--fill-screen") {
            options.fill_screen = 1;
        } else if (!argument.empty() && argument[0] != '-' && options.script_path.empty()) {
            options.script_path = argument;
        } else {
            print_error("kumo_host: unexpected argument \"" + argument + "\"");
            return 0;
        }
    }
    if (options.demo && !options.script_path.empty()) {
        print_error("kumo_host: --demo runs its own script; give either --demo or SCRIPT");
        return 0;
    }
    if (options.fill_screen && !options.window_at.empty()) {
        print_error("kumo_host: give either --fill-screen or --window-at");
        return 0;
    }
    return 1;
}

// The values of --window-at, --child-windows and --handler-ms; 0 after printing what was expected.
static int parse_window_options(const Options& options, Placement& placement, int& child_windows,
                                int& handler_ms) {
    if (options.fill_screen)
        placement = {1, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!options.window_at.empty() && !parse_placement(options.window_at, placement)) {
        print_error("kumo_host: --window-at expects X,Y,W,H (whole numbers, W and H at least 1), got \"" +
                    options.window_at + "\"");
        return 0;
    }
    if (!options.child_windows.empty() &&
        !parse_bounded(options.child_windows, 1, max_child_windows, child_windows)) {
        print_error("kumo_host: --child-windows expects a count from 1 to " +
                    std::to_string(max_child_windows) + ", got \"" + options.child_windows + "\"");
        return 0;
    }
    if (!options.handler_ms.empty() && !parse_bounded(options.handler_ms, 0, max_handler_ms, handler_ms)) {
        print_error("kumo_host: --handler-ms expects milliseconds from 0 to " +
                    std::to_string(max_handler_ms) + ", got \"" + options.handler_ms + "\"");
        return 0;
    }
    return 1;
}

static std::vector<std::string> command_line_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; i++)
        arguments.push_back(wide_to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

static std::string program_folder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    size_t separator = folder.find_last_of(L"\\/");
    return wide_to_utf8(separator == std::wstring::npos ? std::wstring() : folder.substr(0, separator + 1));
}

int main() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    Options options = {};
    Placement placement = {};
    int child_windows = 0, handler_ms = 0;
    if (!parse_options(command_line_arguments(), options) ||
        !parse_window_options(options, placement, child_windows, handler_ms)) {
        print_error(usage);
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    handler_ticks = frequency.QuadPart * handler_ms / 1000;
    HostSession session = {};
    session.program_folder = program_folder();

    // A driver may make windows of its own when it is loaded: before the host's window, or at the plug-in's
    // first command, after it.
    if (options.driver_first && !LoadLibraryW(L"wintab32.dll")) {
        print_error("kumo_host: --driver-first: cannot load wintab32.dll (" +
                    system_error_text(GetLastError()) + ")");
        return 1;
    }
    session.main_window = create_main_window(placement, child_windows);
    if (!session.main_window) {
        print_error("kumo_host: cannot create the main window (" + system_error_text(GetLastError()) + ")");
        return 1;
    }

    std::string script;
    if (options.demo) {
        session.script_name = session.program_folder + "kumo_host_demo.txt";
        options.script_path = session.script_name;
    } else {
        session.script_name = options.script_path.empty() ? "<stdin>" : options.script_path;
    }
    int script_read = 1;
    if (options.script_path.empty()) {
        char chunk[4096];
        size_t count;
        while ((count = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
            script.append(chunk, count);
    } else {
        script_read = read_file(options.script_path, script);
    }
    if (!script_read) {
        print_error(session.script_name + ": cannot read the script (expected a readable UTF-8 text file)");
        return 2;
    }

    std::string runtime_path =
        options.runtime_path.empty() ? session.program_folder + "kumo_runtime.dll" : options.runtime_path;
    std::string plugin_path =
        options.plugin_path.empty() ? session.program_folder + "kumo_wintab.dll" : options.plugin_path;
    session.runtime = load_module(runtime_path, "the host runtime");
    if (!session.runtime)
        return 1;
    runtime_var_new = lookup_entry_point<kumo_var_new_t>(session.runtime, "kumo_var_new");
    if (!bind_host_control(session.runtime, &session.control) || !runtime_var_new) {
        print_error("kumo_host: " + runtime_path +
                    " is not the host runtime stand-in (its control functions "
                    "are missing)");
        return 1;
    }
    session.control.set_evaluator(print_evaluation);

    session.plugin = load_module(plugin_path, "the plug-in");
    if (!session.plugin)
        return 1;
    auto plugin_init = lookup_entry_point<PluginInit_t>(session.plugin, "PluginInit");
    auto import_functions = lookup_entry_point<PluginProcedure_t>(session.plugin, "ImportKumoFunction");
    auto plugin_fin = lookup_entry_point<PluginProcedure_t>(session.plugin, "PluginFin");
    if (!plugin_init || !import_functions || !plugin_fin) {
        print_error("kumo_host: " + plugin_path + " lacks PluginInit, ImportKumoFunction or PluginFin");
        return 1;
    }
    plugin_init(session.runtime);
    import_functions();

    if (!options.output_folder.empty()) {
        session.output_folder = options.output_folder;
        if (session.output_folder.back() != '/' && session.output_folder.back() != '\\')
            session.output_folder += '/';
    }
    if (!options.profile_path.empty() || !options.stroke_path.empty()) {
        if (!GetModuleHandleW(L"wintab32.dll"))
            SetDllDirectoryW(utf8_to_wide(session.program_folder + "drivers\\full").c_str());
        std::string error;
        if (!options.profile_path.empty() && !load_profile_file(session, options.profile_path, error)) {
            print_error("kumo_host: --profile " + options.profile_path + ": " + error);
            return 2;
        }
        if (!options.stroke_path.empty() && !load_stroke_file(session, options.stroke_path, error)) {
            print_error("kumo_host: --stroke " + options.stroke_path + ": " + error);
            return 2;
        }
    }

    int ran = run_script(session, script);

    plugin_fin();
    FreeLibrary(session.plugin);
    DestroyWindow(session.main_window);
    return ran ? 0 : 2;
}
