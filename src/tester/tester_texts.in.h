// Texts the tester hands to the plug-in, in UTF-8; the build turns them into code page 932 literals.
#pragma once

// The handler the tester names with WT受信イベント設定: the name of the guides' first script, so the tester's
// calls read as a script's would.
inline constexpr char tester_handler_name[] = "ペン受信";
static_assert(sizeof(tester_handler_name) - 1 == 8);
// The option text of WT初期化 that asks for mouse mode.
inline constexpr char tester_mouse_mode_option[] = "マウスモード";
static_assert(sizeof(tester_mouse_mode_option) - 1 == 12);
