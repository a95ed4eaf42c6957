// The host runtime as the test plug-ins see it (the echo plug-in of the host program's tests, the odd plug-in
// of the tester's): the entry points they call, bound by name at PluginInit, and an answer made from bytes.
// Header-only: each test plug-in is a DLL of one source file and keeps its own copy of these records.
#pragma once

#include <windows.h>

#include "win32/entry_point.h"

struct TestRecord;
using TestValue = TestRecord*;
using TestHandler = TestValue(WINAPI*)(void*);

struct TestPluginRuntime {
    int(WINAPI* add_function)(const char* name, const char* argument_template, TestHandler handler, int);
    TestValue(WINAPI* get_argument)(void* arguments, int position);
    TestValue(WINAPI* new_value)(void* initial);
    int(WINAPI* store_bytes)(const char* bytes, int length, TestValue value);
    TestValue(WINAPI* evaluate)(const char* text);
    int(WINAPI* free_value)(TestValue value);
};
static TestPluginRuntime runtime;

static void bind_test_plugin_runtime(HMODULE module) {
    runtime.add_function = lookup_entry_point<decltype(runtime.add_function)>(module, "kumo_addFunction");
    runtime.get_argument = lookup_entry_point<decltype(runtime.get_argument)>(module, "kumo_getFuncArg");
    runtime.new_value = lookup_entry_point<decltype(runtime.new_value)>(module, "kumo_var_new");
    runtime.store_bytes = lookup_entry_point<decltype(runtime.store_bytes)>(module, "kumo_bin2var");
    runtime.evaluate = lookup_entry_point<decltype(runtime.evaluate)>(module, "kumo_eval");
    runtime.free_value = lookup_entry_point<decltype(runtime.free_value)>(module, "kumo_var_free");
}

// A new host value holding `length` bytes of `text`.
[[maybe_unused]] static TestValue answer_bytes(const char* text, int length) {
    TestValue value = runtime.new_value(nullptr);
    runtime.store_bytes(text, length, value);
    return value;
}
