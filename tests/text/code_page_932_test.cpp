// The lead and trail bytes of code page 932, by which the report's driver names and the plug-in's
// description are cut, never in half a character.
#include "text/code_page_932.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(CodePage932, LeadBytesAreTheTwoRangesAndNothingElse) {
    struct Case {
        unsigned char byte;
        int lead;
    };
    const Case edges[] = {{0x00, 0}, {0x40, 0}, {0x7F, 0}, {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0},
                          {0xA1, 0}, {0xDF, 0}, {0xE0, 1}, {0xEA, 1}, {0xFC, 1}, {0xFD, 0}, {0xFF, 0}};
    for (const Case& c : edges)
        EXPECT_EQ(is_cp932_lead_byte(c.byte), c.lead) << std::hex << int(c.byte);
    int leads = 0;
    for (int byte = 0; byte < 256; ++byte)
        leads += is_cp932_lead_byte(static_cast<unsigned char>(byte));
    EXPECT_EQ(leads, (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
}

TEST(CodePage932, TrailBytesSkipTheDeleteByteAndEndAt0xFC) {
    const unsigned char trails[] = {0x40, 0x5C, 0x7E, 0x80, 0x9F, 0xE0, 0xFC};
    for (unsigned char byte : trails)
        EXPECT_EQ(is_cp932_trail_byte(byte), 1) << std::hex << int(byte);
    const unsigned char others[] = {0x00, 0x20, 0x3F, 0x7F, 0xFD, 0xFF};
    for (unsigned char byte : others)
        EXPECT_EQ(is_cp932_trail_byte(byte), 0) << std::hex << int(byte);
}

#ifdef _WIN32
// Under Wine, against the system's own table for the code page.
TEST(CodePage932, LeadBytesAreTheSystemsOwn) {
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(is_cp932_lead_byte(static_cast<unsigned char>(byte)),
                  IsDBCSLeadByteEx(932, static_cast<BYTE>(byte)) ? 1 : 0)
            << std::hex << byte;
}
#endif

} // namespace
