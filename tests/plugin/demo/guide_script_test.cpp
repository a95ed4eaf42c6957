// The first scripts of the script writer's guides, run as their twins (tests/guide/first_script_*.txt: the
// same commands with the same arguments, tests/guide/check_guides.py keeps them so) by the host program
// against the simulated driver: every command answers as the guide says, and the handler receives every
// packet once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host_run.h"

namespace {

// The answers the host program printed ("COMMAND -> ANSWER"), in order.
std::vector<std::string> answers_in(const std::string& output) {
    std::vector<std::string> answers;
    for (const std::string& line : lines_of(output))
        if (line.rfind("WT", 0) == 0 && line.find(" -> ") != std::string::npos)
            answers.push_back(line);
    return answers;
}

// What the host program prints for each command line of a script: "OK", the set-event command's empty answer,
// the report's first line.
std::vector<std::string> expected_answers(const std::string& script) {
    std::vector<std::string> answers;
    for (const std::string& line : lines_of(script)) {
        if (line.empty() || line[0] == '#' || line[0] == '!')
            continue;
        const std::string command = line.substr(0, line.find(' '));
        if (command == "WT受信イベント設定")
            answers.push_back(command + " -> ");
        else if (command == "WT情報取得")
            answers.push_back(command + " -> wintabのDLL:○");
        else
            answers.push_back(command + " -> OK");
    }
    return answers;
}

void expect_twin_runs(const char* twin, const char* mode) {
    SCOPED_TRACE(twin);
    const std::string path = std::string(KUMO_SOURCE_DIR "/tests/guide/") + twin;
    const std::string script = read_all(path);
    ASSERT_NE(script, "") << path;
    HostRun run = run_host("\"" + path + "\"");
    ASSERT_EQ(0u, run.exit_code) << run.err << run.out;
    EXPECT_EQ("", run.err);
    EXPECT_EQ(answers_in(run.out), expected_answers(script)) << run.out;
    const std::string summary =
        std::string("summary ") + mode + ": 300 samples injected, 300 calls received, 0 lost, 0 repeated";
    bool summarised = false;
    for (const std::string& line : lines_of(run.out))
        summarised = summarised || line == summary;
    EXPECT_TRUE(summarised) << "expected \"" << summary << "\" in\n" << run.out;
}

TEST(GuideScripts, ThePenModeScriptRunsAsTheGuideSays) {
    expect_twin_runs("first_script_pen.txt", "pen");
}

TEST(GuideScripts, TheMouseModeScriptRunsAsTheGuideSays) {
    expect_twin_runs("first_script_mouse.txt", "mouse");
}

} // namespace
