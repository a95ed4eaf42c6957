// A plug-in that answers the tester oddly, built as another kumo_wintab.dll: WT情報取得 returns no value,
// WT受信イベント設定 evaluates a text that is no call of the handler and answers "?", WT初期化 answers "OK",
// WT有効 is not registered. PluginRequire answers ODD_PLUGIN_REQUIRES
// (tests/tester/CMakeLists.txt builds it twice).
#include <windows.h>

struct Record;
using Value = Record*;
using Handler = Value(WINAPI*)(void*);

static int(WINAPI* add_function)(const char*, const char*, Handler, int);
static Value(WINAPI* new_value)(void*);
static int(WINAPI* store_bytes)(const char*, int, Value);
static Value(WINAPI* evaluate)(const char*);
static int(WINAPI* free_value)(Value);

template <typename Function> static void bind(HMODULE module, Function& entry, const char* name) {
    entry = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

static Value answer(const char* text, int length) {
    Value value = new_value(nullptr);
    store_bytes(text, length, value);
    return value;
}

static Value WINAPI no_value(void*) {
    return nullptr;
}

static Value WINAPI odd_set_event(void*) {
    // "ペン受信(1,2)" in code page 932: the handler's name with two arguments instead of thirteen.
    free_value(evaluate("\x83\x79\x83\x93\x8e\xf3\x90\x4d(1,2)"));
    return answer("?", 1);
}

static Value WINAPI ok(void*) {
    return answer("OK", 2);
}

extern "C" {
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
int WINAPI PluginVersion() {
    return 2;
}
int WINAPI PluginRequire() {
    return ODD_PLUGIN_REQUIRES;
}
int WINAPI PluginInfo(char* buffer, DWORD length) {
    if (buffer && length >= 4)
        lstrcpynA(buffer, "odd", 4);
    return 3;
}
int WINAPI PluginInit(HMODULE runtime) {
    bind(runtime, add_function, "kumo_addFunction");
    bind(runtime, new_value, "kumo_var_new");
    bind(runtime, store_bytes, "kumo_bin2var");
    bind(runtime, evaluate, "kumo_eval");
    bind(runtime, free_value, "kumo_var_free");
    return 1;
}
void WINAPI ImportKumoFunction() {
    add_function("WT\x8f\xee\x95\xf1\x8e\xe6\x93\xbe", "", no_value, 0); // WT情報取得
    add_function("WT\x8e\xf3\x90\x4d\x83\x43\x83\x78\x83\x93\x83\x67\x90\xdd\x92\xe8", "", odd_set_event,
                 0);                                       // WT受信イベント設定
    add_function("WT\x8f\x89\x8a\xfa\x89\xbb", "", ok, 0); // WT初期化
}
void WINAPI PluginFin() {}
}
