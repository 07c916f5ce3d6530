// The texts as built into the program: Shift_JIS bytes, not UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/menu_texts.h"
#include "scenario/scenario_texts.h"

namespace {

std::vector<unsigned> first_bytes(const char* text, std::size_t count)
{
    std::vector<unsigned> bytes;
    for (std::size_t i = 0; i < count && text[i] != '\0'; ++i) {
        bytes.push_back(static_cast<unsigned char>(text[i]));
    }
    return bytes;
}

}  // namespace

// Pins: the build turned the UTF-8 sources into Shift_JIS.
TEST(Texts, AreShiftJisBytes)
{
    // ヴァルネシカ
    EXPECT_EQ(first_bytes(TITLE_SCREEN, 8), (std::vector<unsigned>{0x83, 0x94, 0x83, 0x40, 0x83, 0x8B, 0x83, 0x6C}));
    // 何をしようか。
    EXPECT_EQ(first_bytes(MENU_HEADLINE, 4), (std::vector<unsigned>{0x89, 0xBD, 0x82, 0xF0}));
    // 1.探検 (ASCII digit and full stop, then two kanji)
    EXPECT_EQ(first_bytes(MENU_OPTIONS, 6), (std::vector<unsigned>{0x31, 0x2E, 0x92, 0x54, 0x8C, 0x9F}));
    // 未実装です。\n
    EXPECT_EQ(first_bytes(ANSWER_NOT_IMPLEMENTED, 20),
              (std::vector<unsigned>{0x96, 0xA2, 0x8E, 0xC0, 0x91, 0x95, 0x82, 0xC5, 0x82, 0xB7, 0x81, 0x42, 0x0A}));
    // The credit line's gap: three ideographic spaces, 81 40 each.
    const char* credit = std::strstr(TITLE_SCREEN, "\n\n\n") + 3;
    EXPECT_EQ(first_bytes(credit + 4, 6), (std::vector<unsigned>{0x81, 0x40, 0x81, 0x40, 0x81, 0x40}));
}

TEST(Texts, SeparatorIsFiftyTwoSlashes)
{
    EXPECT_EQ(std::string(SEPARATOR_LINE), std::string(52, '/') + "\n");
    EXPECT_EQ(std::strncmp(END_NOTICE, SEPARATOR_LINE, 53), 0);
}

// Pins: no text holds a CR, and each prologue page is a real text.
TEST(Texts, HoldNoCarriageReturn)
{
    std::vector<const char*> all{TITLE_SCREEN,   SEPARATOR_LINE, END_NOTICE,  MENU_HEADLINE,         MENU_OPTIONS,
                                 ANSWER_EXPLORE, ANSWER_MOVE,    ANSWER_REST, ANSWER_NOT_IMPLEMENTED};
    for (const char* page : PROLOGUE_PAGES) {
        ASSERT_NE(page, nullptr);
        all.push_back(page);
    }
    for (const char* t : all) {
        EXPECT_EQ(std::strchr(t, '\r'), nullptr);
        EXPECT_GT(std::strlen(t), 0u);
    }
}
