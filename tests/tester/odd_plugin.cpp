// A plug-in that answers the tester oddly, built as another kumo_wintab.dll: WT情報取得 returns no value,
// WT受信イベント設定 evaluates a text that is no call of the handler and answers "?", WT初期化 answers "OK",
// WT有効 is not registered. PluginRequire answers ODD_PLUGIN_REQUIRES
// (tests/tester/CMakeLists.txt builds it twice).
#include <windows.h>

#include "test_plugin_runtime.h"

static TestValue WINAPI no_value(void*) {
    return nullptr;
}

static TestValue WINAPI odd_set_event(void*) {
    // "ペン受信(1,2)" in code page 932: the handler's name with two arguments instead of thirteen.
    runtime.free_value(runtime.evaluate("\x83\x79\x83\x93\x8e\xf3\x90\x4d(1,2)"));
    return answer_bytes("?", 1);
}

static TestValue WINAPI ok(void*) {
    return answer_bytes("OK", 2);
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
int WINAPI PluginInit(HMODULE module) {
    bind_test_plugin_runtime(module);
    return 1;
}
void WINAPI ImportKumoFunction() {
    runtime.add_function("WT\x8f\xee\x95\xf1\x8e\xe6\x93\xbe", "", no_value, 0); // WT情報取得
    runtime.add_function("WT\x8e\xf3\x90\x4d\x83\x43\x83\x78\x83\x93\x83\x67\x90\xdd\x92\xe8", "",
                         odd_set_event,
                         0);                                       // WT受信イベント設定
    runtime.add_function("WT\x8f\x89\x8a\xfa\x89\xbb", "", ok, 0); // WT初期化
}
void WINAPI PluginFin() {}
}
