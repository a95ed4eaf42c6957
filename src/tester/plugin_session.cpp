/*
 * Drives one plug-in through the tester's runtime: loading it, calling its commands by name
 * through runtime_call_command, judging each answer and reporting problems through the
 * SessionDisplay callbacks stored at load. Calls the plug-in makes back to the handler arrive in
 * receive_call, which records the text, stamps the first stroke_sample_limit arrivals with the
 * performance counter and draws them. session_load_plugin must run first, because every other
 * function reads session.display. session_begin closes any open context, initialises and enables a
 * new one, then reads the context's extents and, in pen mode, the device's axis maxima. The answer
 * buffers are shared statics, so each converted text holds only until the next conversion.
 */
#include "tester/plugin_session.h"

#include <cstring>
#include <cwchar>

#include "win32/entry_point.h"
#include "plugin/command_texts.h"
#include "tester/call_values.h"
#include "tester/canvas.h"
#include "tester/plugin_loader.h"
#include "tester/received_calls.h"
#include "tester/tester_runtime.h"
#include "tester/tester_texts.h"
#include "tester/wide_text.h"
#include "wintab/wintab_types.h"

// One wide character for each byte of an answer.
inline constexpr int wide_answer_size = answer_text_size;

struct PluginSession {
    SessionDisplay display;
    LoadedPlugin plugin;
    // plugin_ready is 1 from a successful load until unload; open is 1 from an init that answered
    // OK until session_end, and keeps session_end from closing a context that was never opened.
    int plugin_ready;
    int open;
    StrokeAxes stroke_axes;
    // call_times[i] is the counter reading when call i arrived, counted from 0 since the last
    // clear; only the first min(received_calls_count(), stroke_sample_limit) entries belong to the
    // current session.
    LARGE_INTEGER call_times[stroke_sample_limit];
};
static PluginSession session;

// Filled by runtime_call_command on every command; each caller reads or converts it before the
// next command overwrites it.
static char answer[answer_text_size];
static wchar_t wide_answer[wide_answer_size];

// Code page 932 bytes as the window shows them.
static const wchar_t* from_cp932(const char* text) {
    // Returns the shared wide_answer, so a second conversion overwrites the first; session_begin
    // copies the init answer out before the enable answer is converted.
    wide_from_code_page(text, wide_answer, wide_answer_size);
    return wide_answer;
}

static const wchar_t* command_name(const char* name) {
    // A buffer separate from wide_answer, so a command name and an answer can go into one
    // format_line; two command names cannot, which is why session_begin copies the init name
    // first.
    static wchar_t wide_name[line_size];
    wide_from_code_page(name, wide_name, line_size);
    return wide_name;
}

// Calls a command and judges its answer: `expect_ok` for the commands that answer "OK" or a message,
// `expect_empty` for WT受信イベント設定, neither for the report. The answer is left in `answer`; 1 when it is
// "OK", the report, or the expected empty text.
enum AnswerExpectation { expect_ok, expect_empty, expect_text };
static int command(const char* name, const char* argument, AnswerExpectation expectation) {
    const WindowTexts& texts = *session.display.texts;
    wchar_t line[line_size];
    // A missing command, no free record for the argument, or an answer the runtime does not own is
    // shown as a message and leaves "-" in answer for the caller's display.
    const int kind = runtime_call_command(name, argument, answer);
    if (kind == answer_no_command || kind == answer_no_value || kind == answer_no_record) {
        format_line(line, kind == answer_no_command ? texts.no_command : texts.no_value, command_name(name));
        session.display.show_message(line);
        std::strncpy(answer, "-", answer_text_size);
        return 0;
    }
    const int empty = answer[0] == '\0';
    // A mismatch either way is unexpected: an empty answer where text was wanted, or any text from
    // a command that should answer empty.
    if ((expectation == expect_empty) != empty) {
        format_line(line, texts.unexpected_answer, command_name(name), from_cp932(answer));
        session.display.show_message(line);
        return 0;
    }
    // Example: expect_ok with "OK" gives 1, with a message 0; expect_text and expect_empty give 1
    // once the emptiness check has passed.
    return expectation != expect_ok || std::strcmp(answer, "OK") == 0;
}

static void receive_call(const char* text, const CallValues* values) {
    // Null values means the text did not parse as a call of the registered handler; it is
    // reported, not recorded or drawn.
    if (!values) {
        wchar_t line[line_size];
        format_line(line, session.display.texts->not_a_handler_call, from_cp932(text));
        session.display.show_message(line);
        return;
    }
    received_calls_add(text);
    // The count already includes this call, so call n is stamped at index n-1; beyond
    // stroke_sample_limit no time is stored, and save_stroke reads no further.
    if (received_calls_count() <= stroke_sample_limit)
        QueryPerformanceCounter(&session.call_times[received_calls_count() - 1]);
    canvas_draw_call(*values);
    session.display.call_received(from_cp932(text));
}

// The maxima the plug-in divides Z and the pressures by: the first device's axes, asked as it asks them. An
// axis it cannot use leaves its argument empty, and its maximum is then never read.
static void read_stroke_axes(WTInfoA_t info) {
    // All three maxima go to 0 first, so a missing WTInfoA or an unanswered axis leaves 0, which
    // stroke_word writes as 0 for that column.
    session.stroke_axes = StrokeAxes{};
    if (!info)
        return;
    const UINT items[] = {DVC_Z, DVC_NPRESSURE, DVC_TPRESSURE};
    uint32_t* maxima[] = {&session.stroke_axes.z_max, &session.stroke_axes.pressure_max,
                          &session.stroke_axes.tangent_max};
    for (int i = 0; i < 3; i++) {
        AXIS axes[3] = {};
        // WTI_DEVICES + 0 asks the first device; a zero return means the item was not answered,
        // and a non-positive maximum is also left at 0.
        if (info(WTI_DEVICES + 0, items[i], axes) != 0 && axes[0].axMax > 0)
            *maxima[i] = static_cast<uint32_t>(axes[0].axMax);
    }
}

// The area of the context: the driver's default context in pen mode (the plug-in keeps its input extents),
// the screen in pixels, Y downward, in mouse mode; what the plug-in gives its context either way.
static void read_context_extents(int mouse_mode) {
    int32_t extent_x = 0, extent_y = 0;
    if (mouse_mode) {
        extent_x = GetSystemMetrics(SM_CXSCREEN);
        extent_y = -GetSystemMetrics(SM_CYSCREEN);
    } else if (HMODULE driver = GetModuleHandleW(L"wintab32.dll")) {
        const WTInfoA_t info = lookup_entry_point<WTInfoA_t>(driver, "WTInfoA");
        LOGCONTEXTA context = {};
        if (info && info(WTI_DEFCONTEXT, 0, &context) != 0) {
            extent_x = context.lcInExtX;
            extent_y = context.lcInExtY;
        }
        read_stroke_axes(info);
    }
    canvas_set_extents(extent_x, extent_y);
}

void session_end() {
    if (!session.open)
        return;
    // Disable before dispose; a failing answer is shown as a message, and open is cleared either
    // way so the close is not tried again.
    command(command_name_disable, nullptr, expect_ok);
    command(command_name_dispose, nullptr, expect_ok);
    session.open = 0;
}

void session_begin(int mouse_mode) {
    // Ending first keeps at most one context open, and clearing the record restarts the call count
    // and the call_times indices at 0.
    session_end();
    received_calls_clear();
    const int init_ok =
        command(command_name_init, mouse_mode ? tester_mouse_mode_option : nullptr, expect_ok);
    wchar_t init_answer[line_size];
    // Copied out because the enable command below overwrites both answer and wide_answer.
    std::wcsncpy(init_answer, from_cp932(answer), line_size - 1);
    init_answer[line_size - 1] = L'\0';
    const wchar_t* enable_answer = L"-";
    if (init_ok) {
        // Enable runs only after an OK from init; otherwise "-" is shown as the enable answer.
        session.open = 1;
        command(command_name_enable, nullptr, expect_ok);
        enable_answer = from_cp932(answer);
    }
    wchar_t init_name[line_size];
    std::wcsncpy(init_name, command_name(command_name_init), line_size - 1);
    init_name[line_size - 1] = L'\0';
    wchar_t answers[line_size];
    format_line(answers, L"%ls: %ls    %ls: %ls", init_name, init_answer, command_name(command_name_enable),
                enable_answer);
    session.display.show_line(session_answers, answers);
    // Runs whatever the answers were, so the canvas always gets extents, 0 in pen mode when no
    // driver module is loaded.
    read_context_extents(mouse_mode);
}

int session_load_plugin(const SessionDisplay& display) {
    // Stored before anything else, since command and receive_call read session.display; the texts
    // it points to must outlive the session.
    session.display = display;
    const WindowTexts& texts = *display.texts;
    LoadedPlugin& plugin = session.plugin;
    wchar_t line[line_size];
    // Each failure kind has its own message with the plug-in's path; plugin_too_new also shows the
    // required and supported interface versions.
    const int loaded = load_plugin(L"kumo_wintab.dll", plugin);
    if (loaded == plugin_missing)
        format_line(line, texts.plugin_missing, plugin.path);
    else if (loaded == plugin_not_loadable)
        format_line(line, texts.plugin_not_loadable, plugin.path,
                    static_cast<unsigned long>(plugin.load_error));
    else if (loaded == plugin_lacks_exports)
        format_line(line, texts.plugin_not_kumogiri, plugin.path);
    else if (loaded == plugin_too_new)
        format_line(line, texts.plugin_too_new, plugin.require, runtime_interface_version, plugin.path);
    if (loaded != plugin_loaded) {
        display.show_message(line);
        return 0;
    }
    wchar_t description[plugin_description_size];
    wide_from_code_page(plugin.description, description, plugin_description_size);
    format_line(line, texts.plugin_line, plugin.path, description,
                plugin.file_version[0] ? plugin.file_version : texts.no_file_version, plugin.version,
                plugin.require);
    display.show_line(session_plugin_line, line);
    session.plugin_ready = 1;
    // Handler calls are received from here on, before the report and event commands run.
    runtime_set_receiver(tester_handler_name, receive_call);

    command(command_name_info, nullptr, expect_text);
    display.show_line(session_report, from_cp932(answer));
    // Registers the tester's handler name with the plug-in; this command must answer with empty
    // text.
    command(command_name_set_event, tester_handler_name, expect_empty);
    return 1;
}

int session_context_open() {
    return session.open;
}

int session_plugin_ready() {
    return session.plugin_ready;
}

void session_unload_plugin() {
    // Cleared before the module is freed; session_end is not called here.
    session.plugin_ready = 0;
    unload_plugin();
}

const StrokeAxes& session_stroke_axes() {
    return session.stroke_axes;
}

const LARGE_INTEGER* session_call_times() {
    // Indexed in step with the calls received since the last clear, like the kept texts from
    // received_calls_first.
    return session.call_times;
}
