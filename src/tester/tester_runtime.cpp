/*
 * Implements the host functions the plug-in imports: command registration, argument access, value
 * records and evaluation, all over one static table of 64 value records and 16 command slots.
 * runtime_call_command finds a registered handler by name, passes its one optional argument in a
 * record, copies the answer text out and frees both records. kumo_eval hands each evaluated text
 * at once to the receiver set by runtime_set_receiver, with the parsed values when the text calls
 * the registered handler name, then returns a fresh record.
 */
#include "tester/tester_runtime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "tester/call_values.h"

#pragma pack(push, 1)
// Packed so the text pointer sits exactly at host_value_text_offset, as the static_assert below
// checks; the bytes before it are not written here.
struct HostValueRecord {
    char reserved[host_value_text_offset];
    char* text; // never null: the empty text or a heap copy of exactly the length and a NUL
    int32_t in_use;
};
#pragma pack(pop)
static_assert(offsetof(HostValueRecord, text) == host_value_text_offset);

inline constexpr int value_record_count = 64; // a command's argument and answer, an evaluation's result
inline constexpr int command_capacity = 16;

struct RegisteredCommand {
    const char* name; // the plug-in's static text
    CommandHandler handler;
};

struct ArgumentList {
    HostValue value; // at most one argument: the commands take none or one
};

struct TesterRuntime {
    HostValueRecord values[value_record_count];
    RegisteredCommand commands[command_capacity];
    int command_count;
    const char* handler_name;
    CallReceiver receiver;
};
static TesterRuntime runtime;
// A record holding this shared empty text owns no heap memory, so release_text frees only other
// pointers.
static char empty_text[1];

static void release_text(HostValue value) {
    if (value->text != empty_text)
        std::free(value->text);
    value->text = empty_text;
}

static HostValue take_record() {
    // The first free record is taken; with all 64 in use the answer is null, which
    // runtime_call_command reports as answer_no_record and kumo_var_new hands to the plug-in.
    for (HostValueRecord& record : runtime.values) {
        if (!record.in_use) {
            record.in_use = 1;
            record.text = empty_text;
            return &record;
        }
    }
    return nullptr;
}

static int owns(HostValue value) {
    // Accepts only pointers into the table whose record is in use, so a second free or a value
    // from elsewhere answers 0.
    return value >= runtime.values && value < runtime.values + value_record_count && value->in_use;
}

static void store_text(HostValue value, const char* bytes, int length) {
    release_text(value);
    // Length 0 or a failed allocation leaves the empty text, so text is never null.
    if (length <= 0)
        return;
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!copy)
        return;
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = '\0';
    value->text = copy;
}

extern "C" {

__declspec(dllexport) int WINAPI
    kumo_addFunction(const char* name, const char*, CommandHandler handler, int) {
    // Names are not checked for duplicates: a name registered twice keeps both entries, and
    // runtime_call_command uses the later one.
    if (!name || !handler || runtime.command_count == command_capacity)
        return 0;
    runtime.commands[runtime.command_count++] = {name, handler};
    return 1;
}

__declspec(dllexport) HostValue WINAPI kumo_getFuncArg(ArgList args, int position) {
    const auto* list = static_cast<const ArgumentList*>(args);
    // Only position 0 exists; any other position, or a null list, gives null.
    return list && position == 0 ? list->value : nullptr;
}

__declspec(dllexport) HostValue WINAPI kumo_var_new(void*) {
    return take_record();
}

__declspec(dllexport) int WINAPI kumo_bin2var(const char* bytes, int length, HostValue value) {
    // Null bytes are accepted only with length 0, which stores the empty text.
    if (!owns(value) || length < 0 || (!bytes && length > 0))
        return 0;
    store_text(value, bytes, length);
    return 1;
}

__declspec(dllexport) int WINAPI kumo_var_free(HostValue value) {
    if (!owns(value))
        return 0;
    release_text(value);
    value->in_use = 0;
    return 1;
}

// The handler "runs" here: the text is handed on at once, before the plug-in reuses its buffer.
__declspec(dllexport) HostValue WINAPI kumo_eval(const char* text) {
    // With no receiver set the text is ignored, yet a record is still taken.
    if (runtime.receiver && text) {
        CallValues values;
        runtime.receiver(text, parse_call_text(text, runtime.handler_name, values) ? &values : nullptr);
    }
    return take_record();
}

} // extern "C"

static_assert(std::is_same_v<decltype(&kumo_eval), kumo_eval_t>);
static_assert(std::is_same_v<decltype(&kumo_addFunction), kumo_addFunction_t>);
static_assert(std::is_same_v<decltype(&kumo_bin2var), kumo_bin2var_t>);

void runtime_set_receiver(const char* handler_name, CallReceiver receiver) {
    runtime.handler_name = handler_name;
    runtime.receiver = receiver;
}

int runtime_call_command(const char* name, const char* argument, char (&text)[answer_text_size]) {
    text[0] = '\0';
    CommandHandler handler = nullptr;
    // The loop runs to the end, so the last entry with a matching name wins.
    for (int i = 0; i < runtime.command_count; i++)
        if (std::strcmp(runtime.commands[i].name, name) == 0)
            handler = runtime.commands[i].handler;
    if (!handler)
        return answer_no_command;
    ArgumentList list = {nullptr};
    if (argument) {
        list.value = take_record();
        if (!list.value)
            return answer_no_record;
        store_text(list.value, argument, static_cast<int>(std::strlen(argument)));
    }
    // With no argument the handler sees a list whose value is null.
    HostValue answer = handler(&list);
    // The argument record is freed before the answer is checked, so it goes back to the pool even
    // when the answer is rejected.
    if (list.value)
        kumo_var_free(list.value);
    // An answer outside the table, or already freed, gives answer_no_value and nothing is copied.
    if (!owns(answer))
        return answer_no_value;
    // A long answer is cut to answer_text_size - 1 bytes and still ends with a NUL.
    std::strncpy(text, answer->text, answer_text_size - 1);
    text[answer_text_size - 1] = '\0';
    kumo_var_free(answer);
    return answer_text;
}
