// kumo_wintab_tester.exe run as a user runs it: in a folder beside the plug-in, with the virtual tablet
// replaying its stroke, and in the situations where something is missing or answers oddly. What the window
// shows is read back from its --save-report file, which holds the texts of the window's own controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bin_folder.h"
#include "host_run.h"
#include "text_compare.h"

namespace {

const std::string bin = bin_path();

// A folder the tester is copied into, with the files a case puts beside it; removed afterwards.
struct TesterFolder {
    std::string path;
    std::vector<std::string> files;

    TesterFolder() : path(temporary_path("tester")) {
        EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        add(bin + "/kumo_wintab_tester.exe", "kumo_wintab_tester.exe");
    }
    ~TesterFolder() {
        for (const std::string& file : files)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(path.c_str());
    }
    std::string file(const std::string& name) const { return path + "\\" + name; }
    void add(const std::string& source, const std::string& name) {
        EXPECT_TRUE(CopyFileA(source.c_str(), file(name).c_str(), FALSE)) << source;
        files.push_back(file(name));
    }
    void write(const std::string& name, const std::string& text) {
        write_all(file(name), text);
        files.push_back(file(name));
    }
    // The virtual tablet as the release zip ships it: the driver for users with the sample profile and
    // stroke.
    void add_virtual_tablet() {
        add(bin + "/user_driver/wintab32.dll", "wintab32.dll");
        add(bin + "/virtual_tablet/wintab_profile.txt", "wintab_profile.txt");
        add(bin + "/virtual_tablet/wintab_stroke.txt", "wintab_stroke.txt");
    }

    // Starts the tester with `options` and --save-report; finish() waits for it and reads the report.
    PROCESS_INFORMATION start(const std::string& options) {
        files.push_back(file("report.txt"));
        // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) on a literal + string chain here.
        std::string command_line = "\"";
        command_line += file("kumo_wintab_tester.exe");
        command_line += "\" --save-report \"" + file("report.txt") + "\" " + options;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, path.c_str(),
                            &startup, &process))
            ADD_FAILURE() << "cannot start " << command_line;
        return process;
    }
    // The report's lines, or none when the tester did not finish.
    std::vector<std::string> finish(PROCESS_INFORMATION process, DWORD* exit_code) {
        if (!process.hProcess)
            return {};
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
        DWORD code = 9999;
        GetExitCodeProcess(process.hProcess, &code);
        if (exit_code)
            *exit_code = code;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return split_lines(read_all(file("report.txt")));
    }
    std::vector<std::string> run(const std::string& options, DWORD* exit_code = nullptr) {
        return finish(start(options), exit_code);
    }
};

// The saved report's lines: the title, the plug-in line, the answers, the messages (one or more lines), the
// status line, then the report of WT情報取得.
struct ShownReport {
    std::string title, plugin, answers, messages, status, info_report;
};

ShownReport shown(const std::vector<std::string>& lines, int message_lines) {
    ShownReport report;
    if (lines.size() < static_cast<size_t>(4 + message_lines)) {
        ADD_FAILURE() << "a report of " << lines.size() << " lines";
        return report;
    }
    report.title = lines[0];
    report.plugin = lines[1];
    report.answers = lines[2];
    for (int i = 0; i < message_lines; i++)
        report.messages += lines[static_cast<size_t>(3 + i)] + "\n";
    report.status = lines[static_cast<size_t>(3 + message_lines)];
    for (size_t i = static_cast<size_t>(4 + message_lines); i < lines.size(); i++)
        report.info_report += lines[i] + "\n";
    return report;
}

// A Windows path as the tester shows it (backslashes).
std::string shown_path(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct Bitmap {
    int width = 0, height = 0;
    std::vector<unsigned> pixels; // 0xRRGGBB, top row first
    unsigned at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Bitmap read_bitmap(const std::string& path) {
    const std::string data = read_all(path);
    Bitmap bitmap;
    if (data.size() < 54 || data.compare(0, 2, "BM") != 0)
        return bitmap;
    auto word = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(data[at]) |
                                static_cast<unsigned char>(data[at + 1]) << 8 |
                                static_cast<unsigned char>(data[at + 2]) << 16 |
                                static_cast<unsigned>(static_cast<unsigned char>(data[at + 3])) << 24);
    };
    const int offset = word(10), width = word(18), height = word(22);
    if (height >= 0 || data.size() < static_cast<size_t>(offset) + static_cast<size_t>(width) * -height * 4)
        return bitmap; // the tester writes 32-bit top-down pictures
    bitmap.width = width;
    bitmap.height = -height;
    for (int i = 0; i < width * -height; i++)
        bitmap.pixels.push_back(static_cast<unsigned>(word(static_cast<size_t>(offset) + 4 * i)) & 0xFFFFFF);
    return bitmap;
}

struct Sample {
    int cursor, buttons, x, y, pressure;
};

std::vector<Sample> stroke_samples(const std::string& path) {
    std::vector<Sample> samples;
    for (const std::string& line : split_lines(read_all(path))) {
        unsigned time;
        Sample s;
        int z;
        if (!line.empty() && line[0] != '#' &&
            std::sscanf(line.c_str(), "%u %d %d %d %d %d %d", &time, &s.cursor, &s.buttons, &s.x, &s.y, &z,
                        &s.pressure) == 7)
            samples.push_back(s);
    }
    return samples;
}

const unsigned paper = 0xFFFDF0;

// Ink (anything but the paper) within `radius` pixels of a point.
int ink_around(const Bitmap& bitmap, int cx, int cy, int radius) {
    int ink = 0;
    for (int y = cy - radius; y <= cy + radius; y++)
        for (int x = cx - radius; x <= cx + radius; x++)
            if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height && bitmap.at(x, y) != paper)
                ink++;
    return ink;
}

// The sample stroke, replayed by the virtual tablet to the tester: every call once, in order, the same texts
// the host program receives from the same tablet, and the stroke drawn where the pen went, wider where it
// pressed harder.
TEST(TesterVirtualTablet, ReceivesTheStrokeAsTheHostProgramDoesAndDrawsIt) {
    TesterFolder folder;
    folder.add(bin + "/kumo_wintab.dll", "kumo_wintab.dll");
    folder.add_virtual_tablet();
    const std::string calls = folder.file("calls.txt"), picture = folder.file("canvas.bmp"),
                      stroke = folder.file("stroke.txt");
    folder.files.push_back(calls);
    folder.files.push_back(picture);
    folder.files.push_back(stroke);
    DWORD exit_code = 9999;
    const std::vector<std::string> lines =
        folder.run("--lang en --save-calls \"" + calls + "\" --save-picture \"" + picture +
                       "\" --save-stroke \"" + stroke + "\" --exit-when-idle 1500 --exit-after-ms 30000",
                   &exit_code);
    EXPECT_EQ(0u, exit_code);
    const ShownReport report = shown(lines, 3);
    EXPECT_EQ("kumo_wintab tester - pen mode", report.title);
    EXPECT_EQ("Plug-in: " + shown_path(folder.file("kumo_wintab.dll")) +
                  " (wintab プラグイン, version " KUMO_PLUGIN_FILE_VERSION ", interface 2, requires 2)",
              report.plugin);
    EXPECT_EQ("WT初期化: OK    WT有効: OK", report.answers);
    EXPECT_EQ("Saved: " + shown_path(calls) + "\nSaved: " + shown_path(picture) +
                  "\nSaved: " + shown_path(stroke) + "\n",
              report.messages);
    // The stroke saved: the driver's words of every sample back from the calls, exactly those the virtual
    // tablet replayed (its profile's maxima: Z and pressure 1023); the time the tester's own, from 0 on.
    const std::vector<std::string> replayed =
        split_lines(read_all(bin + "/virtual_tablet/wintab_stroke.txt"));
    std::vector<std::string> saved = split_lines(read_all(stroke));
    ASSERT_LE(6u, saved.size());
    EXPECT_EQ("#   device.0.z = -1023 1023 2 0x07D00000", saved[2]);
    EXPECT_EQ("#   device.0.pressure = 0 1023 0 0", saved[3]);
    EXPECT_EQ("# time cursor buttons x y z pressure tangent azimuth altitude twist", saved[4]);
    saved.erase(saved.begin(), saved.begin() + 5);
    std::vector<std::string> expected_samples;
    for (const std::string& line : replayed)
        if (!line.empty() && line[0] != '#')
            expected_samples.push_back(line);
    ASSERT_EQ(expected_samples.size(), saved.size());
    long previous_time = 0;
    for (size_t i = 0; i < saved.size(); i++) {
        const size_t blank = saved[i].find(' ');
        const long time = std::stol(saved[i].substr(0, blank));
        EXPECT_EQ(expected_samples[i].substr(expected_samples[i].find(' ')), saved[i].substr(blank))
            << "sample " << i + 1;
        EXPECT_TRUE(i == 0 ? time == 0 : time >= previous_time) << "sample " << i + 1 << ": " << saved[i];
        previous_time = time;
    }
    // The virtual tablet plays its 2.4 s stroke in real time.
    EXPECT_LT(1000, previous_time);
    EXPECT_EQ(
        0u, report.info_report.find("wintabのDLL:○\nドライバの名称:KUMO Simulated Wintab (sample profile)\n"))
        << report.info_report;

    // The host program with the same tablet: what its evaluator printed, call by call.
    const HostRun host = run_host("", &virtual_tablet_session);
    std::vector<std::string> host_calls;
    for (const std::string& line : split_lines(host.out))
        if (line.compare(0, 6, "eval: ") == 0)
            host_calls.push_back(line.substr(6));
    ASSERT_EQ(300u, host_calls.size()) << host.out << host.err;
    const std::vector<std::string> tester_calls = split_lines(read_all(calls));
    ASSERT_EQ(host_calls.size(), tester_calls.size());
    for (size_t i = 0; i < host_calls.size(); i++)
        ASSERT_EQ(host_calls[i], tester_calls[i]) << "call " << i + 1;
    EXPECT_EQ(std::string::npos, read_all(calls).find('\r')); // one a line, "\n" only
    EXPECT_EQ("Last call: " + host_calls.back() + "  |  ",
              report.status.substr(0, 11 + host_calls.back().size() + 5));
    EXPECT_EQ("  |  300 calls", report.status.substr(report.status.size() - 14));

    // The canvas: the tablet's area (the profile's 44800 x 28000, Y up in pen mode) is the paper.
    const Bitmap bitmap = read_bitmap(picture);
    ASSERT_LT(0, bitmap.width) << picture;
    int left = bitmap.width, top = bitmap.height, right = -1, bottom = -1;
    for (int y = 0; y < bitmap.height; y++)
        for (int x = 0; x < bitmap.width; x++)
            if (bitmap.at(x, y) == paper) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(100, right - left);
    const double width = right - left, height = bottom - top;
    EXPECT_NEAR(44800.0 / 28000, width / height, 0.01);
    const std::vector<Sample> samples = stroke_samples(bin + "/virtual_tablet/wintab_stroke.txt");
    ASSERT_EQ(300u, samples.size());
    std::vector<int> pressed_ink, light_ink;
    for (const Sample& s : samples) {
        const int x = left + static_cast<int>(s.x / 44800.0 * width + 0.5);
        const int y = top + static_cast<int>((1 - s.y / 28000.0) * height + 0.5);
        if (s.pressure > 0) {
            // The pen's colour there (the thin hover line may cross the stroke).
            int pen_colour = 0;
            for (int dy = -2; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++)
                    pen_colour += bitmap.at(x + dx, y + dy) == 0x1F5FD0u;
            EXPECT_LT(0, pen_colour) << "the pen's colour at " << s.x << "," << s.y;
            (s.pressure > 900 ? pressed_ink : light_ink).push_back(ink_around(bitmap, x, y, 4));
        } else {
            EXPECT_NE(paper, bitmap.at(x, y)) << "the hover line at " << s.x << "," << s.y;
        }
    }
    // Away from the stroke: the paper's corners and its centre above and below the crossing.
    const int away[][2] = {{left + 5, top + 5},
                           {right - 5, bottom - 5},
                           {left + 5, bottom - 5},
                           {(left + right) / 2, top + 5},
                           {(left + right) / 2, bottom - 5}};
    for (const auto& point : away)
        EXPECT_EQ(0, ink_around(bitmap, point[0], point[1], 4)) << point[0] << "," << point[1];
    ASSERT_FALSE(pressed_ink.empty());
    ASSERT_FALSE(light_ink.empty());
    double pressed = 0, light = 0;
    for (int ink : pressed_ink)
        pressed += ink;
    for (int ink : light_ink)
        light += ink;
    EXPECT_LT(light / light_ink.size() + 10, pressed / pressed_ink.size());
}

// The tester window of that process with that title, looked for up to 10 s. Only that process's: other
// testers may run at the same time.
HWND tester_window(DWORD process_id, const wchar_t* title) {
    for (int i = 0; i < 200; i++) {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, L"KumoWintabTester", title)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process_id)
                return window;
        }
        Sleep(50);
    }
    return nullptr;
}

// Choosing mouse mode in the window reopens the context in that mode; the virtual tablet replays its stroke
// to the new context, and the queued packets reach the canvas as the pointer moves over the window.
TEST(TesterVirtualTablet, MouseModeChosenInTheWindowReceivesTheStrokeOnPointerMoves) {
    TesterFolder folder;
    folder.add(bin + "/kumo_wintab.dll", "kumo_wintab.dll");
    folder.add_virtual_tablet();
    const std::string calls = folder.file("calls.txt");
    folder.files.push_back(calls);
    const PROCESS_INFORMATION process =
        folder.start("--lang en --save-calls \"" + calls + "\" --exit-when-idle 1500 --exit-after-ms 30000");
    HWND window = tester_window(process.dwProcessId, L"kumo_wintab tester - pen mode");
    ASSERT_NE(nullptr, window);
    // The control ids of tester_window.cpp.
    const int message_box = 102, mouse_mode_button = 104, save_calls_button = 105;
    // Nothing to say yet: no message area at all.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, message_box)));
    PostMessageW(GetDlgItem(window, mouse_mode_button), BM_CLICK, 0, 0);
    ASSERT_EQ(window, tester_window(process.dwProcessId, L"kumo_wintab tester - mouse mode"));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, message_box)));
    // The button's "Saved" message brings the message area.
    folder.files.push_back(folder.file("kumo_wintab_calls.txt"));
    PostMessageW(GetDlgItem(window, save_calls_button), BM_CLICK, 0, 0);
    int shown_after = 0;
    while (shown_after < 200 && !IsWindowVisible(GetDlgItem(window, message_box)))
        Sleep(50), shown_after++;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, message_box)));
    // A pointer move over the canvas every 20 ms until the tester has closed (1.5 s after the last call).
    for (int i = 0; i < 1000 && IsWindow(window); i++) {
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(600 + i % 2, 400));
        Sleep(20);
    }
    DWORD exit_code = 9999;
    const ShownReport report = shown(folder.finish(process, &exit_code), 2);
    EXPECT_EQ(0u, exit_code);
    EXPECT_EQ("kumo_wintab tester - mouse mode", report.title);
    EXPECT_EQ("Saved: " + shown_path(folder.file("kumo_wintab_calls.txt")) + "\nSaved: " + shown_path(calls) +
                  "\n",
              report.messages);
    EXPECT_EQ("WT初期化: OK    WT有効: OK", report.answers);

    // Only the mouse-mode session's calls: every sample of the stroke once, in order.
    const std::vector<std::string> received = split_lines(read_all(calls));
    const std::vector<Sample> samples = stroke_samples(bin + "/virtual_tablet/wintab_stroke.txt");
    ASSERT_EQ(samples.size(), received.size());
    for (size_t i = 0; i < samples.size(); i++) {
        const Sample& s = samples[i];
        const std::string start = "ペン受信(" + std::to_string(s.cursor) + "," + std::to_string(s.buttons) +
                                  "," + std::to_string(s.x) + "," + std::to_string(s.y) + ",";
        ASSERT_EQ(start, received[i].substr(0, start.size())) << "call " << i + 1;
    }
}

// Each situation with what the window says: the plug-in's own answers where it runs, the tester's message
// where it cannot.
TEST(TesterSituations, EachShowsItsMessageAndTheTesterEndsNormally) {
    struct Case {
        const char* name;
        const char* plugin;  // the file copied as kumo_wintab.dll: null none, "text" not a DLL
        const char* driver;  // the file copied as wintab32.dll, null none
        const char* profile; // wintab_profile.txt beside the driver, null none
        const char* options;
        int message_lines;
        const char* title;
        const char* answers;
        const char* messages; // PATH: the plug-in's path as shown
        const char* report_start;
    };
    const Case cases[] = {
        {"plug-in missing", nullptr, nullptr, nullptr, "--lang en", 2, "kumo_wintab tester", "",
         "The plug-in was not found: PATH\nPut kumo_wintab.dll in the tester's folder.\n", ""},
        {"plug-in missing, in Japanese", nullptr, nullptr, nullptr, "--lang ja", 2, "kumo_wintab テスター",
         "",
         "プラグインが見つかりません: PATH\nkumo_wintab.dll をテスターと同じフォルダーに置いてください。\n",
         ""},
        {"plug-in not a DLL", "text", nullptr, nullptr, "--lang en", 2, "kumo_wintab tester", "",
         "The plug-in cannot be loaded: PATH (Windows error 193)\nCheck that it is the 32-bit "
         "kumo_wintab.dll.\n",
         ""},
        {"another DLL under the plug-in's name", "/user_driver/wintab32.dll", nullptr, nullptr, "--lang en",
         1, "kumo_wintab tester", "", "Not a kumogiri plug-in: PATH\n", ""},
        {"a plug-in for a newer host", "/newer_plugin/kumo_wintab.dll", nullptr, nullptr, "--lang en", 1,
         "kumo_wintab tester", "", "The plug-in requires interface 3; the tester offers 2: PATH\n", ""},
        {"no driver", "/kumo_wintab.dll", nullptr, nullptr, "--lang en", 1, "kumo_wintab tester - pen mode",
         "WT初期化: Wintab.dllの読み込みに失敗しているため、機能を利用できません    WT有効: -", "\n",
         "wintabのDLL:×\n"},
        // Nothing answered, not even a default context: what a driver says with no tablet attached.
        {"a driver without a tablet", "/kumo_wintab.dll", "/user_driver/wintab32.dll",
         "context.digitizing = unanswered\ncontext.system = unanswered\n", "--lang en", 1,
         "kumo_wintab tester - pen mode",
         "WT初期化: タブレットの情報を取得できませんでした。機器が接続されていない可能性があります    "
         "WT有効: -",
         "\n", "wintabのDLL:○\n状態:デバイスが接続されていません\n"},
        {"a driver lacking WTPacket", "/kumo_wintab.dll", "/drivers/no_WTPacket/wintab32.dll", nullptr,
         "--lang en", 1, "kumo_wintab tester - pen mode",
         "WT初期化: 該当する関数がWintab.dllに見つからないための、機能を利用できません    WT有効: -", "\n",
         "wintabのDLL:○\nドライバの名称:KUMO Simulated Wintab\n"},
        {"a driver lacking WTPacketsGet, mouse mode", "/kumo_wintab.dll",
         "/drivers/no_WTPacketsGet/wintab32.dll", nullptr, "--lang en --mouse", 1,
         "kumo_wintab tester - mouse mode",
         "WT初期化: 該当する関数がWintab.dllに見つからないための、機能を利用できません    WT有効: -", "\n",
         "wintabのDLL:○\nドライバの名称:KUMO Simulated Wintab\n"},
        {"odd answers", "/odd_plugin/kumo_wintab.dll", nullptr, nullptr, "--lang en", 4,
         "kumo_wintab tester - pen mode", "WT初期化: OK    WT有効: -",
         "WT情報取得: no answer value was returned\n"
         "An evaluation that is not a call of the handler: ペン受信(1,2)\n"
         "Unexpected answer of WT受信イベント設定: \"?\"\n"
         "WT有効: the plug-in has no such command\n",
         ""},
        {"an option not understood", "/kumo_wintab.dll", nullptr, nullptr, "--lang en --frobnicate", 2,
         "kumo_wintab tester", "",
         "Unusable option: --frobnicate\nkumo_wintab_tester.exe [--pen | --mouse] [--lang ja|en] "
         "[--save-calls FILE] "
         "[--save-picture FILE] [--save-report FILE] [--save-stroke FILE] [--exit-after-ms N] "
         "[--exit-when-idle N]\n",
         ""},
        {"a stroke asked for in mouse mode", "/kumo_wintab.dll", nullptr, nullptr,
         "--lang en --mouse --save-stroke stroke.txt", 1, "kumo_wintab tester - mouse mode",
         "WT初期化: Wintab.dllの読み込みに失敗しているため、機能を利用できません    WT有効: -",
         "A stroke is saved in pen mode only: mouse mode's positions are screen pixels, not tablet units.\n",
         "wintabのDLL:×\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TesterFolder folder;
        if (c.plugin && std::string(c.plugin) == "text")
            folder.write("kumo_wintab.dll", "not a DLL\n");
        else if (c.plugin)
            folder.add(bin + c.plugin, "kumo_wintab.dll");
        if (c.driver)
            folder.add(bin + c.driver, "wintab32.dll");
        if (c.profile)
            folder.write("wintab_profile.txt", c.profile);
        DWORD exit_code = 9999;
        const ShownReport report =
            shown(folder.run(std::string(c.options) + " --exit-after-ms 1500", &exit_code), c.message_lines);
        EXPECT_EQ(0u, exit_code);
        EXPECT_EQ(c.title, report.title);
        EXPECT_EQ(c.answers, report.answers);
        std::string messages = c.messages;
        const size_t mark = messages.find("PATH");
        if (mark != std::string::npos)
            messages.replace(mark, 4, shown_path(folder.file("kumo_wintab.dll")));
        EXPECT_EQ(messages, report.messages);
        EXPECT_EQ(0u, report.info_report.find(c.report_start)) << report.info_report;
        if (std::string(c.name) == "odd answers") { // a DLL without a version resource
            EXPECT_EQ("Plug-in: " + shown_path(folder.file("kumo_wintab.dll")) +
                          " (odd, version unknown, interface 2, requires 2)",
                      report.plugin);
        }
    }
}

} // namespace
