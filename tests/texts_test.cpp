// The texts as built into the program: the Shift_JIS form of each is its
// UTF-8 form as glibc writes code page 932 (as Windows does), with no CR or
// NUL, and a few bytes that a player would see wrong if they moved are where
// they belong. How the texts are laid out on a narrow screen is
// layout_test's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "all_texts.h"
#include "harness/encoding.h"
#include "menu/menu_texts.h"
#include "scenario/scenario_texts.h"

namespace {

std::vector<unsigned> bytes_of(std::string_view text, std::size_t count)
{
    std::vector<unsigned> bytes;
    for (std::size_t i = 0; i < count && i < text.size(); ++i) {
        bytes.push_back(static_cast<unsigned char>(text[i]));
    }
    return bytes;
}

}  // namespace

// Pins: for every text the build made, the Shift_JIS and UTF-8 forms say the
// same, byte for byte as glibc converts, and no text holds a CR or a NUL.
TEST(Texts, FormsAgree)
{
    for (const CatalogEntry& entry : ALL_TEXTS) {
        SCOPED_TRACE(std::string(entry.name) + " (" + std::string(entry.place) + ")");
        const Text& text = entry.text;
        EXPECT_FALSE(text.utf8.empty());
        // glibc's own code page 932 converter is the reference.
        EXPECT_EQ(play::converted(text.utf8, "CP932", "UTF-8"), std::string(text.shift_jis));
        EXPECT_EQ(text.shift_jis.find_first_of(std::string_view("\r\0", 2)), std::string_view::npos);
    }
}

// Pins: a few bytes that a player would see wrong if they moved.
TEST(Texts, ShiftJisBytes)
{
    // ヴァルネシカ
    EXPECT_EQ(bytes_of(TITLE_SCREEN.shift_jis, 8),
              (std::vector<unsigned>{0x83, 0x94, 0x83, 0x40, 0x83, 0x8B, 0x83, 0x6C}));
    // 1.探検 (ASCII digit and full stop, then two kanji)
    EXPECT_EQ(bytes_of(MENU_OPTIONS.shift_jis, 6), (std::vector<unsigned>{0x31, 0x2E, 0x92, 0x54, 0x8C, 0x9F}));
    // The credit line's gap: three ideographic spaces, 81 40 each.
    const std::string_view credit = TITLE_SCREEN.shift_jis.substr(TITLE_SCREEN.shift_jis.find("\n\n\n") + 3);
    EXPECT_EQ(bytes_of(credit.substr(4), 6), (std::vector<unsigned>{0x81, 0x40, 0x81, 0x40, 0x81, 0x40}));
    EXPECT_EQ(SEPARATOR_LINE.shift_jis, std::string(52, '/') + "\n");
    EXPECT_TRUE(END_NOTICE.shift_jis.starts_with(SEPARATOR_LINE.shift_jis));
}
