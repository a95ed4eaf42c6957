// What the plug-in's commands answer, as a script sees it (UTF-8 here; the tests convert), written down once
// from the guide's message table for every suite that checks an answer. Deliberately not the plug-in's own
// literals: a changed message must fail here.
#pragma once

inline constexpr char ok[] = "OK";
// The option word of "WT初期化" that suites use for mouse mode (the other is "マウスモード").
inline constexpr char mouse_word[] = "MOUSEモード";

// Every command, when the driver is missing or lacks an entry point the command needs.
inline constexpr char load_failed_answer[] = "Wintab.dllの読み込みに失敗しているため、機能を利用できません";
inline constexpr char entry_missing_answer[] =
    "該当する関数がWintab.dllに見つからないための、機能を利用できません";
// "WT有効" and "WT無効" without an open context.
inline constexpr char not_open_answer[] = "タブレットは初期化されていません";
// "WT初期化", one per step that can fail.
inline constexpr char no_tablet[] =
    "タブレットの情報を取得できませんでした。機器が接続されていない可能性があります";
inline constexpr char hook_failed[] = "タブレットのためのメッセージのフックに失敗しました";
inline constexpr char open_failed[] = "タブレットの初期化に失敗しました";
inline constexpr char no_queue[] = "タブレット用の受信キューを確保できませんでした";
inline constexpr char no_buffer[] = "タブレット用の受信バッファが確保できませんでした";
