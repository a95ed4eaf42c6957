// Which option text of the opening chooses mouse mode.
#include <gtest/gtest.h>

#include <string>

#include "tablet/mode_option.h"
#include "text_compare.h"

namespace {

TEST(ModeOption, OnlyTheTwoWordsExactlyChooseMouseMode) {
    struct Case {
        const char* option_utf8;
        int mouse_mode;
    };
    const Case cases[] = {
        {"マウスモード", 1},  {"MOUSEモード", 1},      {"", 0},      {"mouseモード", 0}, // letter case counts
        {"Mouseモード", 0},   {"ＭＯＵＳＥモード", 0}, // full-width letters are other bytes
        {"マウスモード ", 0},                          // no trimming
        {" MOUSEモード", 0},  {"マウスモード　", 0},   // ideographic blank
        {"MOUSEモードで", 0},                          // further text
        {"マウス", 0},                                 // a prefix of the word
        {"マウスモ", 0},      {"ペンモード", 0},       {"MOUSE", 0},
    };
    for (const Case& c : cases) {
        const std::string option = utf8_to_cp932(c.option_utf8);
        EXPECT_EQ(is_mouse_mode_option(option.c_str()), c.mouse_mode) << "option \"" << c.option_utf8 << "\"";
    }
    EXPECT_EQ(is_mouse_mode_option(nullptr), 0);
}

} // namespace
