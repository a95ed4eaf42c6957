// The control functions for tests and the host program, and the DLL's entry point.
#include <cstring>

#include "wintab_sim/sim_driver.h"

// On attach, the built-in profile, an empty log and a fresh driver state are in place before the
// virtual tablet and the driver window start. Thread attach and detach calls are switched off.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        make_default_profile(active_profile);
        log_clear();
        reset_driver_state();
        virtual_tablet_attach(module);
        driver_window_attach(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        virtual_tablet_detach();
        // At process exit the windows go with the process.
        if (reserved == nullptr)
            driver_window_detach(module);
    }
    return TRUE;
}

// The control functions; the virtual tablet for users (KUMO_SIM_USER_BUILD) has none. Every one marks the
// driver as driven by test code: the virtual tablet then stays off.
#ifndef KUMO_SIM_USER_BUILD

namespace {

// The parse target, copied to active_profile only on success, so a failed load keeps the profile
// that was active.
Profile parsed_profile;

} // namespace

// Restores the built-in profile and clears the stroke, the log and the last error, with the driver
// state reset first.
extern "C" void WINAPI sim_reset() {
    control_used = 1;
    reset_driver_state();
    clear_stroke();
    make_default_profile(active_profile);
    log_clear();
    clear_error();
}

extern "C" int WINAPI sim_load_profile(const char* text) {
    control_used = 1;
    if (!parse_profile(text, parsed_profile))
        return 0;
    active_profile = parsed_profile;
    return 1;
}

extern "C" int WINAPI sim_load_profile_file(const char* path) {
    control_used = 1;
    const char* text = nullptr;
    // A null path or a failed read returns 0 before any parse, so the active profile stays as it
    // was.
    if (path == nullptr || !read_text_file(path, text))
        return 0;
    return sim_load_profile(text);
}

extern "C" const char* WINAPI sim_last_error() {
    control_used = 1;
    return last_error;
}

extern "C" int WINAPI sim_inject(const SimSample* sample) {
    control_used = 1;
    // A null sample is refused with 0.
    return sample != nullptr ? inject_sample(*sample) : 0;
}

extern "C" const char* WINAPI sim_log() {
    control_used = 1;
    return log_text();
}

extern "C" void WINAPI sim_clear_log() {
    control_used = 1;
    log_clear();
}

extern "C" int WINAPI sim_last_open(LOGCONTEXTA* out) {
    control_used = 1;
    if (!have_last_open)
        return 0;
    // out may be null, to ask only whether a context has been opened.
    if (out != nullptr)
        memcpy(out, &last_open_description, sizeof(LOGCONTEXTA));
    return 1;
}

extern "C" int WINAPI sim_queue_length() {
    control_used = 1;
    // Reports 0 while no context is open, whatever count is stored.
    return context.open ? context.queue_length : 0;
}

extern "C" int WINAPI sim_queue_size() {
    control_used = 1;
    return context.queue_size;
}

extern "C" int WINAPI sim_context_open() {
    control_used = 1;
    return context.open;
}

extern "C" int WINAPI sim_context_enabled() {
    control_used = 1;
    return context.open && context.enabled;
}

extern "C" int WINAPI sim_load_stroke_file(const char* path) {
    control_used = 1;
    const char* text = nullptr;
    if (path == nullptr || !read_text_file(path, text))
        return 0;
    return load_stroke_text(text);
}

extern "C" int WINAPI sim_stroke_sample(int index, SimSample* out) {
    control_used = 1;
    SimSample sample;
    // Reads into a local first, so out is written only on success.
    if (out == nullptr || !stroke_sample(index, sample))
        return 0;
    *out = sample;
    return 1;
}

extern "C" int WINAPI sim_replay_stroke(int first, int count) {
    control_used = 1;
    return replay_stroke(first, count);
}

#endif
