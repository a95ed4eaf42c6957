// The tester's own kumogiri host runtime: the kumo_ entry points the plug-in calls, exported by the tester
// program itself, whose module handle is what PluginInit receives. Value records keep their text pointer at
// byte offset 25; the evaluator takes the call texts of the one handler name the tester registered.
#pragma once

#include "host_sdk/host_api.h"

// The version of the plug-in interface that this runtime implements.
inline constexpr int runtime_interface_version = 2;

struct CallValues;

// Where the evaluator hands each text: with its thirteen values when it is a call of the handler, with null
// for anything else.
using CallReceiver = void (*)(const char* text, const CallValues* values);

// The handler name (code page 932) whose calls the evaluator accepts, and where texts go.
void runtime_set_receiver(const char* handler_name, CallReceiver receiver);

inline constexpr int answer_text_size = 32768 + 1; // the plug-in's longest text, its report, and a NUL

enum AnswerKind {
    answer_text = 1,       // `text` holds the answer's text
    answer_no_command = 0, // the plug-in registered no command of that name
    answer_no_value = -1,  // the handler returned no value
    answer_no_record = -2, // the runtime had no value record left for the argument
};

// Calls the registered command `name` with one argument (null: none) as the interpreter would, copies the
// answer's text into `text` (code page 932, NUL-terminated, cut at answer_text_size) and frees the answer.
int runtime_call_command(const char* name, const char* argument, char (&text)[answer_text_size]);
