// kumo_host.exe run as a separate process on small scripts: exact output lines, exit codes and error
// messages. The echo plug-in (echo_plugin.cpp) stands in for the tablet plug-in where the host program itself
// is tested.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host_run.h"
#include "text_compare.h"

namespace {

// The echo plug-in is built beside this program.
const std::string echo_plugin = "--plugin \"" + program_folder() + "\\echo_plugin.dll\"";

// Runs each kind of script line once: a comment, a blank line, commands with and without
// arguments, and directives. The host prints each answer as "NAME -> TEXT" and each kumo_eval call
// as "eval: TEXT", so the expected output also fixes the order in which all of them happened.
TEST(HostProgram, RunsCommandsAndDirectivesAndPrintsEveryEvaluation) {
    // The script opens with a UTF-8 byte-order mark, mixes CRLF and LF endings and gives the first
    // ECHO trailing blanks. The expected output shows that unquoted text loses its trailing blanks
    // but keeps inner ones, while quotes keep every blank and can hold an empty argument.
    const std::string script = "\xEF\xBB\xBF# a comment, then an empty line\r\n"
                               "\r\n"
                               "ECHO hello   world  \r\n"
                               "ECHO\n"
                               "ECHO \"\"\n"
                               "ECHO \"  kept  \"\n"
                               "ECHO 日本語の引数\n"
                               "EVAL ハンドラ(1,2)\n"
                               "HOOK\n"
                               "!mousemove 2\n"
                               "!pump\n"
                               "!values\n"
                               "!quit\n"
                               "ECHO not reached\n";
    // Passing the script text makes the host read it as a script file, whose path ends in
    // script.txt as the error tests below show; the child's stdout, stderr and exit code come back
    // in the HostRun.
    HostRun run = run_host(echo_plugin, &script);
    EXPECT_EQ(0u, run.exit_code) << run.err;
    EXPECT_EQ("", run.err);
    // HOOK posted its message before !mousemove, yet "eval: posted" comes after both moves,
    // because only !pump handles the posted message. The moves arrive at 10,10 and then 11,11.
    // "ECHO not reached" never runs because !quit ends the script with exit code 0.
    EXPECT_EQ("ECHO -> hello   world\n"
              "ECHO -> (absent)\n"
              "ECHO -> \n"
              "ECHO ->   kept  \n"
              "ECHO -> 日本語の引数\n"
              "eval: ハンドラ(1,2)\n"
              "EVAL -> OK\n"
              "HOOK -> KumoHostMainWindow\n"
              "eval: mousemove 10,10\n"
              "eval: mousemove 11,11\n"
              "eval: posted\n"
              // Seven answers and four evaluation results made; the plug-in freed the four results.
              "values: created 11, freed 4, bad frees 0\n",
              run.out);
}

// Each script must stop at its first faulty line with exit code 2. Whatever output came before
// that line is kept, and stderr reports the line number, the problem and the usage.
TEST(HostProgram, ScriptErrorsNameFileLineAndWhatWasExpected) {
    struct Case {
        const char* script;
        const char* expected_out;
        const char* expected_error; // after "<script path>:"
    };
    // The first case shows that the line after the error is not run, since "ECHO b" has no answer.
    // The !print case shows that output written before the failing line stays in stdout.
    const Case cases[] = {
        {"ECHO a\n!bogus 1\nECHO b\n", "ECHO -> a\n",
         "2: unknown directive !bogus (expected one of !pump, !mousemove, !driver, !commands, !values, "
         "!quit, !wait, !print, !signal, !await, !stroke, !replay, !summary, !external, !picture)\n"},
        {"NOSUCH x\n", "",
         "1: no command named NOSUCH is registered (expected a command or a directive "
         "beginning with !)\n"},
        {"\n\n!mousemove many\n", "",
         "3: expected a count from 1 to 100000, got \"many\" (usage: !mousemove [COUNT])\n"},
        {"!pump now\n", "", "1: expected nothing after the directive, got \"now\" (usage: !pump)\n"},
        {"!driver\n", "", "1: expected a folder (usage: !driver FOLDER)\n"},
        {"!wait soon\n", "", "1: expected milliseconds from 0 to 600000, got \"soon\" (usage: !wait MS)\n"},
        {"!await nowhere\n", "",
         "1: expected a file and milliseconds from 0 to 600000, got \"nowhere\" (usage: !await FILE MS)\n"},
        {"!await Z:/no/such/file 0\n", "",
         "1: expected Z:/no/such/file to appear within 0 ms (usage: !await FILE MS)\n"},
        {"!signal Z:/no/such/folder/file\n", "",
         "1: expected a file that can be made, got \"Z:/no/such/folder/file\" (usage: !signal FILE)\n"},
        {"!replay sideways\n", "", "1: expected pen or mouse, got \"sideways\" (usage: !replay pen|mouse)\n"},
        {"!replay pen\n", "",
         "1: expected a stroke (load one with !stroke first) (usage: !replay pen|mouse)\n"},
        {"!print phase one\n!summary\n", "phase one\n", "2: expected a !replay before (usage: !summary)\n"},
        // The echo plug-in's folder has no wintab32.dll.
        {"!stroke\n", "",
         "1: cannot load wintab32.dll (expected the simulated driver; name its folder with !driver) (usage: "
         "!stroke [FILE])\n"},
        {"ECHO \xFF\xFE\n", "", "1: the text is not valid UTF-8\n"},
        {"ECHO 😀\n", "", "1: the text has a character that code page 932 lacks\n"},
    };
    for (const Case& c : cases) {
        std::string script = c.script;
        HostRun run = run_host(echo_plugin, &script);
        // Script faults exit with 2, while faults in the command line or the plug-in exit with 1,
        // as the next tests check.
        EXPECT_EQ(2u, run.exit_code) << c.script;
        EXPECT_EQ(c.expected_out, run.out) << c.script;
        // Stderr begins with the full temporary script path, so only the text after "script.txt:"
        // is compared. sizeof counts the terminating NUL, so sizeof("script.txt:") - 1 is the 11
        // characters of the prefix.
        size_t colon = run.err.find("script.txt:");
        ASSERT_NE(std::string::npos, colon) << run.err;
        EXPECT_EQ(c.expected_error, run.err.substr(colon + sizeof("script.txt:") - 1)) << c.script;
    }
}

TEST(HostProgram, StartupFailuresAreReportedNotCrashed) {
    // No script text is given, so the path after the options is taken as the script file. An
    // unreadable script counts as a script fault with exit code 2, unlike the two startup failures
    // below.
    HostRun unreadable = run_host(echo_plugin + " Z:/no/such/folder/script.txt");
    EXPECT_EQ(2u, unreadable.exit_code);
    EXPECT_EQ("Z:/no/such/folder/script.txt: cannot read the script (expected a readable UTF-8 text file)\n",
              unreadable.err);

    std::string script = "!values\n";
    HostRun no_plugin = run_host("--plugin Z:/no/such/plugin.dll", &script);
    EXPECT_EQ(1u, no_plugin.exit_code);
    // find returning 0 means the message starts with this prefix; the Windows error code that
    // follows varies and is left unchecked.
    EXPECT_EQ(0u,
              no_plugin.err.find("kumo_host: cannot load the plug-in Z:/no/such/plugin.dll (Windows error "))
        << no_plugin.err;
    // The plug-in fails to load before the script runs, so !values prints nothing.
    EXPECT_EQ("", no_plugin.out);

    HostRun bad_option = run_host("--frobnicate", &script);
    EXPECT_EQ(1u, bad_option.exit_code);
    EXPECT_EQ(0u, bad_option.err.find("kumo_host: unexpected argument \"--frobnicate\"\n")) << bad_option.err;
}

// --window-at takes X,Y,W,H, so the main window spans from -30,20 to -30+300=270 and 20+200=220,
// with the negative X kept. WINDOWS walks down through first children, and with --child-windows 2
// it finds two canvases, each inside the one before, both on the main window's rectangle.
TEST(HostProgram, PlacesTheMainWindowAndNestsCanvasesOverItsClientArea) {
    std::string script = "WINDOWS\n";
    HostRun run = run_host(echo_plugin + " --window-at -30,20,300,200 --child-windows 2", &script);
    EXPECT_EQ(0u, run.exit_code) << run.err;
    EXPECT_EQ("WINDOWS -> KumoHostMainWindow -30,20,270,220 > KumoHostCanvas -30,20,270,220 > KumoHostCanvas "
              "-30,20,270,220\n",
              run.out);
}

// Each bad option must exit with 1 before any script line runs, hence the empty stdout even though
// the script holds !values. The ranges checked are W and H of at least 1 with nothing after the
// fourth number, at most one of --fill-screen and --window-at, 1 to 8 child windows, and 0 to 1000
// handler milliseconds.
TEST(HostProgram, WindowAndHandlerOptionsOutOfRangeAreRefused) {
    struct Case {
        const char* arguments;
        const char* expected_error; // the first line
    };
    const Case cases[] = {
        {"--window-at 1,2,3",
         "kumo_host: --window-at expects X,Y,W,H (whole numbers, W and H at least 1), got "
         "\"1,2,3\""},
        {"--window-at 0,0,0,10",
         "kumo_host: --window-at expects X,Y,W,H (whole numbers, W and H at least 1), "
         "got \"0,0,0,10\""},
        {"--window-at 0,0,10,10x", "kumo_host: --window-at expects X,Y,W,H (whole numbers, W and H at least "
                                   "1), got \"0,0,10,10x\""},
        {"--fill-screen --window-at 0,0,10,10", "kumo_host: give either --fill-screen or --window-at"},
        {"--child-windows 0", "kumo_host: --child-windows expects a count from 1 to 8, got \"0\""},
        {"--child-windows 9", "kumo_host: --child-windows expects a count from 1 to 8, got \"9\""},
        {"--handler-ms -1", "kumo_host: --handler-ms expects milliseconds from 0 to 1000, got \"-1\""},
        {"--handler-ms 1001", "kumo_host: --handler-ms expects milliseconds from 0 to 1000, got \"1001\""},
    };
    std::string script = "!values\n";
    for (const Case& c : cases) {
        HostRun run = run_host(echo_plugin + " " + c.arguments, &script);
        EXPECT_EQ(1u, run.exit_code) << c.arguments;
        EXPECT_EQ("", run.out) << c.arguments;
        // Only the first line of stderr is compared. If no newline exists, find returns npos and
        // substr takes the whole text.
        EXPECT_EQ(c.expected_error, run.err.substr(0, run.err.find('\n'))) << c.arguments;
    }
}

// A recording takes what the handler gets while the host only dispatches messages: no mouse move of its own,
// every call with its time, each call taking the --handler-ms time before the next can come.
TEST(HostProgram, ExternalRecordingTimesEachCallAndMakesNoInput) {
    const std::string fed = temporary_path("fed");
    // HOOK and POST each post one message to the hooked window, which is why the recording lists
    // exactly two calls, both "posted".
    std::string script = "HOOK\nPOST\n!signal " + fed + "\n!external mouse " + fed + " 5000\n";
    HostRun run = run_host(echo_plugin + " --handler-ms 40", &script);
    // The file is deleted before any check, so a failing assertion cannot leave it behind.
    DeleteFileA(fed.c_str());
    EXPECT_EQ(0u, run.exit_code) << run.err;
    const std::string head = "HOOK -> KumoHostMainWindow\n"
                             "POST -> OK\n"
                             "external mouse: 2 handler calls received\n"
                             "  call 1: posted\n"
                             "  call 2: posted\n"
                             "external mouse: call times, QueryPerformanceCounter at 10000000 per second\n";
    ASSERT_EQ(head, run.out.substr(0, head.size()));
    long long first = 0, second = 0;
    char end = 0;
    // %c can only be filled if more text follows the second time line, and then sscanf returns 3.
    // Expecting 2 therefore also proves that the output ends there.
    ASSERT_EQ(2, std::sscanf(run.out.c_str() + head.size(), "  time 1: %lld\n  time 2: %lld\n%c", &first,
                             &second, &end))
        << run.out;
    // At 10,000,000 counts per second, one millisecond is 10,000 counts. The 40 ms that
    // --handler-ms makes each call take therefore means at least 400,000 counts between the two
    // call times.
    EXPECT_GE(second - first, 40 * 10000) << run.out;
}

// Without --plugin the host loads the plug-in from its own folder, and !commands lists that
// plug-in's six commands numbered from 1. The script then fails on !driver with exit code 2.
TEST(HostProgram, LoadsTheRuntimeAndThePluginFromItsOwnFolder) {
    std::string script = "!commands\n!driver drivers_that_are_not_there\n";
    HostRun run = run_host("", &script);
    EXPECT_EQ(2u, run.exit_code);
    EXPECT_EQ("command 1: WT初期化 {文字列=?}OPTIONで\n"
              "command 2: WT破棄\n"
              "command 3: WT有効\n"
              "command 4: WT無効\n"
              "command 5: WT受信イベント設定 FUNCNAMEを\n"
              "command 6: WT情報取得\n",
              run.out);
    // A relative driver folder is taken from the program's folder.
    std::string host_folder = bin_path();
    // bin_path gives forward slashes but the host reports the folder with backslashes, so the
    // expected path is converted first.
    for (char& c : host_folder)
        c = c == '/' ? '\\' : c;
    size_t colon = run.err.find("script.txt:");
    ASSERT_NE(std::string::npos, colon) << run.err;
    // The relative name comes back joined to the program's folder, which proves where the host
    // looked it up.
    EXPECT_EQ("2: expected an existing folder, got \"" + host_folder +
                  "\\drivers_that_are_not_there\" (usage: !driver FOLDER)\n",
              run.err.substr(colon + sizeof("script.txt:") - 1));
}

} // namespace
