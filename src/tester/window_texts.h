// The tester window's own texts, in Japanese and in English: one row per language, chosen once at start.
#pragma once

struct WindowTexts {
    const wchar_t* title;
    const wchar_t* pen_mode;
    const wchar_t* mouse_mode;
    const wchar_t* save_calls;
    const wchar_t* save_picture;
    const wchar_t* save_report;
    const wchar_t* save_stroke;
    const wchar_t* plugin_line;         // path, description, file version, version, required version
    const wchar_t* no_file_version;     // in the plug-in line, for a DLL without a readable file version
    const wchar_t* plugin_missing;      // path
    const wchar_t* plugin_not_loadable; // path, Windows error
    const wchar_t* plugin_not_kumogiri; // path
    const wchar_t* plugin_too_new;      // required version, offered version, path
    const wchar_t* no_command;          // command
    const wchar_t* no_value;            // command
    const wchar_t* unexpected_answer;   // command, answer
    const wchar_t* not_a_handler_call;  // text
    const wchar_t* status;              // last call, packets per second, calls
    const wchar_t* status_log_full;     // calls kept
    const wchar_t* no_call_yet;
    const wchar_t* saved;      // path
    const wchar_t* not_saved;  // path
    const wchar_t* bad_option; // option, usage
    const wchar_t* stroke_mouse_mode;
    const wchar_t* stroke_empty;
    const wchar_t* stroke_cut; // samples kept
};

inline constexpr WindowTexts japanese_texts = {
    L"kumo_wintab テスター",
    L"ペンモード",
    L"マウスモード",
    L"呼び出しを保存",
    L"絵を保存",
    L"表示を保存",
    L"ストロークを保存",
    L"プラグイン: %ls (%ls、バージョン %ls、インターフェース %d、要求 %d)",
    L"不明",
    L"プラグインが見つかりません: %ls\r\nkumo_wintab.dll をテスターと同じフォルダーに置いてください。",
    L"プラグインを読み込めません: %ls (Windows のエラー %lu)\r\n32 ビットの kumo_wintab.dll "
    L"か確かめてください。",
    L"kumogiri のプラグインではありません: %ls",
    L"このプラグインはインターフェース %d を必要としますが、テスターは %d までです: %ls",
    L"%ls: プラグインにこの命令がありません",
    L"%ls: 答えの値が返されませんでした",
    L"%ls の予期しない答え: \"%ls\"",
    L"ハンドラーの呼び出しではない評価: %ls",
    L"最後の呼び出し: %ls  |  %d パケット/秒  |  呼び出し %d 回",
    L"  |  保存できるのは最初の %d 回まで",
    L"(まだありません)",
    L"保存しました: %ls",
    L"保存できませんでした: %ls",
    L"使えないオプション: %ls\r\n%ls",
    L"ストロークはペンモードでだけ保存できます: "
    L"マウスモードの位置は画面のピクセルで、タブレットの単位ではありません。",
    L"ストロークを保存できません: まだ呼び出しがありません。",
    L"ストロークに入るのは最初の %d 回までです。",
};

inline constexpr WindowTexts english_texts = {
    L"kumo_wintab tester",
    L"pen mode",
    L"mouse mode",
    L"Save calls",
    L"Save picture",
    L"Save report",
    L"Save stroke",
    L"Plug-in: %ls (%ls, version %ls, interface %d, requires %d)",
    L"unknown",
    L"The plug-in was not found: %ls\r\nPut kumo_wintab.dll in the tester's folder.",
    L"The plug-in cannot be loaded: %ls (Windows error %lu)\r\nCheck that it is the 32-bit kumo_wintab.dll.",
    L"Not a kumogiri plug-in: %ls",
    L"The plug-in requires interface %d; the tester offers %d: %ls",
    L"%ls: the plug-in has no such command",
    L"%ls: no answer value was returned",
    L"Unexpected answer of %ls: \"%ls\"",
    L"An evaluation that is not a call of the handler: %ls",
    L"Last call: %ls  |  %d packets/s  |  %d calls",
    L"  |  only the first %d can be saved",
    L"(none yet)",
    L"Saved: %ls",
    L"Could not save: %ls",
    L"Unusable option: %ls\r\n%ls",
    L"A stroke is saved in pen mode only: mouse mode's positions are screen pixels, not tablet units.",
    L"No stroke to save: no call yet.",
    L"The stroke holds the first %d calls only.",
};

inline constexpr wchar_t tester_usage[] =
    L"kumo_wintab_tester.exe [--pen | --mouse] [--lang ja|en] [--save-calls FILE] [--save-picture FILE] "
    L"[--save-report FILE] [--save-stroke FILE] [--exit-after-ms N] [--exit-when-idle N]";
