#include "events/window_hook.h"

#include "events/message_routes.h"
#include "win32/entry_point.h"
#include "wintab/wintab_api.h"

SubclassApi subclass_api;
WindowHook window_hook;

int load_subclass_api() {
    if (subclass_api.module)
        unload_subclass_api();
    HMODULE module = LoadLibraryA("comctl32.dll");
    if (!module)
        return 0;
    subclass_api.SetWindowSubclass = lookup_entry_point<SetWindowSubclass_t>(module, "SetWindowSubclass");
    subclass_api.RemoveWindowSubclass =
        lookup_entry_point<RemoveWindowSubclass_t>(module, "RemoveWindowSubclass");
    subclass_api.DefSubclassProc = lookup_entry_point<DefSubclassProc_t>(module, "DefSubclassProc");
    if (subclass_api.SetWindowSubclass && subclass_api.RemoveWindowSubclass && subclass_api.DefSubclassProc) {
        subclass_api.module = module;
        return 1;
    }
    // Never a partial set: without all three the window procedure is replaced instead.
    FreeLibrary(module);
    subclass_api = SubclassApi{};
    return 0;
}

void unload_subclass_api() {
    if (subclass_api.module) {
        FreeLibrary(subclass_api.module);
        subclass_api = SubclassApi{};
    }
}

static int is_window_of_this_process(HWND window) {
    if (window == nullptr || !IsWindow(window))
        return 0;
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    return process_id == GetCurrentProcessId();
}

// The handler runs where the window's messages are dispatched: only a window of the thread that runs the
// script's commands keeps the handler on the interpreter's thread.
static int is_window_of_this_thread(HWND window) {
    return window != nullptr && IsWindow(window) &&
           GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

static HMODULE module_of_address(const void* address) {
    HMODULE module = nullptr;
    if (address == nullptr || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                  static_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

// A driver may make top-level windows of its own in the host's process (a hidden one that receives its device
// notifications, say); the context opened for such a window would hand the driver's own messages to the
// filter. Its instance, its class's module or its procedure tells it apart.
static int belongs_to_driver(HWND window) {
    const HMODULE driver = wintab_api.driver_module;
    if (driver == nullptr)
        return 0;
    if (reinterpret_cast<HMODULE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)) == driver ||
        reinterpret_cast<HMODULE>(GetClassLongPtrA(window, GCLP_HMODULE)) == driver)
        return 1;
    // The procedure as its own character set stores it: asked the other way, the system may give a handle.
    const LONG_PTR procedure = IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                       : GetWindowLongPtrA(window, GWLP_WNDPROC);
    return module_of_address(reinterpret_cast<const void*>(procedure)) == driver;
}

// The system makes a hidden input-method window for every thread that has windows; never the host's.
static int is_input_method_window(HWND window) {
    // Room for the longest class name compared below; a longer name, cut short, matches none of them.
    static constexpr int class_name_size = 16;
    char class_name[class_name_size] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    return lstrcmpiA(class_name, "IME") == 0 || lstrcmpiA(class_name, "MSCTFIME UI") == 0;
}

enum WindowRank { not_a_candidate, hidden_owned, hidden_unowned, visible_owned, visible_unowned };

static WindowRank rank_of(HWND window) {
    if (!is_window_of_this_thread(window) || belongs_to_driver(window) || is_input_method_window(window))
        return not_a_candidate;
    const int owned = GetWindow(window, GW_OWNER) != nullptr;
    if (IsWindowVisible(window))
        return owned ? visible_owned : visible_unowned;
    return owned ? hidden_owned : hidden_unowned;
}

struct WindowSearch {
    HWND best;
    WindowRank best_rank;
};

static BOOL CALLBACK weigh_window(HWND window, LPARAM parameter) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(parameter);
    const WindowRank rank = rank_of(window);
    if (rank > search.best_rank) {
        search.best = window;
        search.best_rank = rank;
    }
    return search.best_rank != visible_unowned;
}

// The host's main window among the top-level windows: never one of the Wintab driver's; a visible window before
// a hidden one, an unowned one before an owned one, else the first in enumeration order. None when there is none.
static WindowSearch search_main_window() {
    WindowSearch search = {nullptr, not_a_candidate};
    EnumWindows(weigh_window, reinterpret_cast<LPARAM>(&search));
    return search;
}

static void take_main_window(const WindowSearch& search) {
    window_hook.main_window = search.best;
    window_hook.chosen_as_fallback = search.best != nullptr && search.best_rank < visible_owned;
}

// Keeps a sound choice; looks again when there is none, when it was a fallback, or when its window is gone.
static void choose_main_window() {
    if (window_hook.main_window != nullptr && !is_window_of_this_process(window_hook.main_window)) {
        // Its subclass and procedure went with the window: nothing is left to undo.
        window_hook = WindowHook{};
    }
    if (window_hook.main_window != nullptr && !window_hook.chosen_as_fallback &&
        is_window_of_this_thread(window_hook.main_window))
        return;
    const WindowSearch search = search_main_window();
    if (window_hook.main_window != nullptr && search.best != window_hook.main_window) {
        remove_hook();
        // Our procedure still in another party's chain on the old window needs saved_window_proc for that
        // window: stay there rather than leave that chain without its successor.
        if (window_hook.saved_window_proc != nullptr)
            return;
        window_hook.subclassed = 0;
    }
    take_main_window(search);
}

static WNDPROC current_window_proc(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

// A message of our own, sent through the window's procedure: the hook that sees it is in the window's chain.
static constexpr WPARAM hook_probe_marker = 0x4B554D4F;
static UINT hook_probe_message;
static int hook_probe_seen;

static int hook_receives_messages() {
    if (hook_probe_message == 0)
        hook_probe_message = RegisterWindowMessageA("kumo_wintab hook probe");
    // Without a message of our own nothing can be proved: the hook as installed counts.
    if (hook_probe_message == 0)
        return 1;
    hook_probe_seen = 0;
    SendMessageA(window_hook.main_window, hook_probe_message, hook_probe_marker, 0);
    return hook_probe_seen;
}

static void replace_window_proc() {
    window_hook.saved_window_proc = current_window_proc(window_hook.main_window);
    if (window_hook.saved_window_proc)
        SetWindowLongPtrA(window_hook.main_window, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(hook_window_proc));
}

int install_hook() {
    choose_main_window();
    // A window of another thread is never hooked, nor sent anything: its thread may pump no messages.
    if (!window_hook.main_window || !is_window_of_this_thread(window_hook.main_window))
        return 0;
    if (subclass_api.module) {
        // Registering the same procedure and identifier again leaves one registration.
        window_hook.subclassed = 1;
        if (!subclass_api.SetWindowSubclass(window_hook.main_window, hook_subclass_proc, hook_subclass_id, 0))
            window_hook.subclassed = 0;
        if (window_hook.subclassed && hook_receives_messages())
            return 1;
        // A subclass that sees nothing (the host set its own procedure over comctl32's) is no hook.
        if (window_hook.subclassed)
            subclass_api.RemoveWindowSubclass(window_hook.main_window, hook_subclass_proc, hook_subclass_id);
        window_hook.subclassed = 0;
    }
    // A replacement already in place stays while it receives: replacing it again would make hook_window_proc
    // its own successor. One that the host dropped (by setting its own procedure) is made again over the
    // host's.
    if (window_hook.saved_window_proc && hook_receives_messages())
        return 1;
    if (window_hook.saved_window_proc && current_window_proc(window_hook.main_window) == hook_window_proc)
        return 0;
    replace_window_proc();
    return window_hook.saved_window_proc != nullptr && hook_receives_messages();
}

// hook_window_proc is still called through another party's chain, maybe after the host has unloaded the
// plug-in: the module stays mapped until the process ends, so the procedure goes on passing messages.
static void keep_module_loaded() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(hook_window_proc)), &module);
}

void remove_hook() {
    if (!window_hook.main_window || !is_hooked())
        return;
    if (subclass_api.module && window_hook.subclassed)
        subclass_api.RemoveWindowSubclass(window_hook.main_window, hook_subclass_proc, hook_subclass_id);
    window_hook.subclassed = 0;
    if (window_hook.saved_window_proc) {
        WNDPROC current = current_window_proc(window_hook.main_window);
        if (current == hook_window_proc) {
            SetWindowLongPtrA(window_hook.main_window, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(window_hook.saved_window_proc));
            window_hook.saved_window_proc = nullptr;
        } else if (current && is_window_of_this_thread(window_hook.main_window) &&
                   !hook_receives_messages()) {
            // The host set its own procedure over ours: ours is in no chain any more.
            window_hook.saved_window_proc = nullptr;
        } else if (current) {
            // Another party replaced the procedure after us and calls ours in turn: it cannot be taken out of
            // that chain, and saved_window_proc stays so that a later install does not replace it again.
            keep_module_loaded();
        }
    }
}

LRESULT CALLBACK hook_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR) {
    LRESULT result = 0;
    if (filter_message(window, message, wparam, lparam, &result))
        return result;
    return subclass_api.DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK hook_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Read first: a handler run by the filter may remove the hook, and the message still goes to the host.
    WNDPROC next_window_proc = window_hook.saved_window_proc;
    LRESULT result = 0;
    if (filter_message(window, message, wparam, lparam, &result))
        return result;
    return CallWindowProcA(next_window_proc, window, message, wparam, lparam);
}

int filter_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    // Our procedure may stay in another party's chain on a window that is no longer the chosen one.
    if (window != window_hook.main_window)
        return 0;
    if (message == hook_probe_message && message != 0 && wparam == hook_probe_marker) {
        hook_probe_seen = 1;
        *result = 0;
        return 1;
    }
    return route_tablet_message(message, wparam, lparam, result);
}
