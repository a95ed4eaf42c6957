// kumo_wintab_tester.exe: shows what a kumogiri script would receive from kumo_wintab.dll beside it, with the
// tablet driver of this machine. Options (every one a user may give as well):
//   --pen | --mouse         the mode of the first session (default pen)
//   --lang ja|en            the window's language (default: Japanese where the user's language is Japanese)
//   --save-calls FILE       when the tester closes: the call texts received, one a line, UTF-8
//   --save-picture FILE     ... the canvas, a BMP
//   --save-report FILE      ... what the window shows, UTF-8
//   --save-stroke FILE      ... pen mode's calls as a stroke file of the virtual tablet
//   --exit-after-ms N       close after N milliseconds
//   --exit-when-idle N      close N milliseconds after the last call, once one has come
#include <windows.h>

#include <cwchar>
#include <cwctype>

#include "tester/tester_window.h"

inline constexpr DWORD longest_wait_ms = 24 * 60 * 60 * 1000;

static int read_milliseconds(const wchar_t* text, DWORD& milliseconds) {
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text, &end, 10);
    if (!*text || !std::iswdigit(*text) || *end || value < 1 || value > longest_wait_ms)
        return 0;
    milliseconds = static_cast<DWORD>(value);
    return 1;
}

static int read_path(const wchar_t* text, wchar_t (&path)[option_path_size]) {
    if (!*text || std::wcslen(text) >= option_path_size)
        return 0;
    std::wcsncpy(path, text, option_path_size);
    return 1;
}

static void parse_options(int argc, wchar_t** argv, TesterOptions& options) {
    const LANGID language = PRIMARYLANGID(GetUserDefaultUILanguage());
    options.texts = language == LANG_JAPANESE ? &japanese_texts : &english_texts;
    for (int i = 1; i < argc; i++) {
        const wchar_t* option = argv[i];
        const wchar_t* value = i + 1 < argc ? argv[i + 1] : L"";
        int ok = 1;
        if (!std::wcscmp(option, L"--pen") || !std::wcscmp(option, L"--mouse"))
            options.mouse_mode = option[2] == L'm';
        else if (!std::wcscmp(option, L"--lang") &&
                 (!std::wcscmp(value, L"ja") || !std::wcscmp(value, L"en")))
            options.texts = value[0] == L'j' ? &japanese_texts : &english_texts, i++;
        else if (!std::wcscmp(option, L"--save-calls"))
            ok = read_path(value, options.save_calls), i++;
        else if (!std::wcscmp(option, L"--save-picture"))
            ok = read_path(value, options.save_picture), i++;
        else if (!std::wcscmp(option, L"--save-report"))
            ok = read_path(value, options.save_report), i++;
        else if (!std::wcscmp(option, L"--save-stroke"))
            ok = read_path(value, options.save_stroke), i++;
        else if (!std::wcscmp(option, L"--exit-after-ms"))
            ok = read_milliseconds(value, options.exit_after_ms), i++;
        else if (!std::wcscmp(option, L"--exit-when-idle"))
            ok = read_milliseconds(value, options.exit_when_idle_ms), i++;
        else
            ok = 0;
        if (!ok && !options.bad_option[0]) {
            std::wcsncpy(options.bad_option, option, option_path_size - 1);
            options.bad_option[option_path_size - 1] = L'\0';
        }
    }
}

static TesterOptions options;

int wmain(int argc, wchar_t** argv) {
    parse_options(argc, argv, options);
    if (!open_tester_window(options))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        forward_mouse_move(message);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    close_tester_window();
    return 0;
}
