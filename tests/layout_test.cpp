// Every text of the game laid out for screens narrower than its lines, as a
// UTF-8 terminal and a code page 932 one count columns: each row fits, the
// rows join back into the line, no row starts or ends where Japanese
// typography forbids, and rows break between phrases. Widths are measured here with glibc's wcwidth and
// the texts' own bytes, not with the places the layout reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "all_texts.h"
#include "console/layout.h"
#include "console/layout_rules.h"
#include "menu/menu_texts.h"
#include "scenario/scenario_texts.h"

namespace {

// Characters that a row never starts with, and never ends with: a copy of
// the typography's best-known rules, kept apart from the table that the
// build reads, so that a fault there shows here.
constexpr std::string_view NEVER_STARTS[] = {"、", "。", "，", "．", "・", "：", "；", "？", "！", "ー",
                                             "」", "』", "）", "】", "〉", "》", "っ", "ゃ", "ゅ", "ょ",
                                             "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "."};
// (A space the rows start with shows as rows that do not join back; one they
// end with, here.)
constexpr std::string_view NEVER_ENDS[] = {"「", "『", "（", "【", "〈", "《", " ", "　"};

bool is_one_of(std::string_view character, std::span<const std::string_view> set)
{
    for (const std::string_view member : set) {
        if (character == member) {
            return true;
        }
    }
    return false;
}

// One character of a text: its UTF-8 and Shift_JIS bytes, and whether a
// phrase starts with it, as the build marked it.
struct Character {
    std::string utf8;
    std::string shift_jis;
    bool starts_phrase = false;
};

// The characters of each line of a text, read from both its forms at once.
std::vector<std::vector<Character>> lines_of(const Text& text)
{
    std::vector<std::vector<Character>> lines(1);
    std::size_t u = 0;
    std::size_t s = 0;
    for (std::size_t place = 0; u < text.utf8.size(); ++place) {
        const auto lead = static_cast<unsigned char>(text.utf8[u]);
        const std::size_t utf8_length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const auto sjis_lead = static_cast<unsigned char>(text.shift_jis[s]);
        const bool pair = (sjis_lead >= 0x81 && sjis_lead <= 0x9F) || (sjis_lead >= 0xE0 && sjis_lead <= 0xFC);
        Character character{std::string(text.utf8.substr(u, utf8_length)),
                            std::string(text.shift_jis.substr(s, pair ? 2 : 1)),
                            (text.places[place].marks & MARK_PHRASE_START) != 0};
        u += utf8_length;
        s += character.shift_jis.size();
        if (character.utf8 == "\n") {
            lines.emplace_back();
        } else {
            lines.back().push_back(character);
        }
    }
    return lines;
}

std::size_t columns_of(const Character& character, Encoding shown)
{
    if (shown == Encoding::shift_jis) {
        return character.shift_jis.size();
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    EXPECT_EQ(std::mbrtowc(&wide, character.utf8.data(), character.utf8.size(), &state), character.utf8.size());
    const int width = wcwidth(wide);
    EXPECT_GT(width, 0) << character.utf8;
    return static_cast<std::size_t>(width);
}

std::size_t columns_of(const std::vector<Character>& row, Encoding shown)
{
    std::size_t width = 0;
    for (const Character& character : row) {
        width += columns_of(character, shown);
    }
    return width;
}

bool is_space(const Character& character)
{
    return character.utf8 == " " || character.utf8 == "　";
}

bool is_ascii_word(const Character& character)
{
    return character.utf8.size() == 1 && character.utf8[0] > ' ' && character.utf8[0] <= '~';
}

// A rule: one character repeated, as the separator is.
bool is_rule(const std::vector<Character>& line)
{
    return line.size() > 1 && std::all_of(line.begin(), line.end(),
                                          [&](const Character& character) { return character.utf8 == line[0].utf8; });
}

// What a screen `width` columns wide shows of a rule wider than it: one row
// of as many of its characters as fit.
std::string rule_row(const std::vector<Character>& line, std::size_t width, Encoding shown)
{
    const std::string& form = shown == Encoding::utf8 ? line[0].utf8 : line[0].shift_jis;
    std::string row;
    for (std::size_t columns = columns_of(line[0], shown); columns <= width; columns += columns_of(line[0], shown)) {
        row += form;
    }
    return row;
}

// A row as laid out: its characters, where it starts in its line, and
// whether the break before it dropped a space.
struct Row {
    std::vector<Character> characters;
    std::size_t start = 0;
    bool after_space = false;
};

// Reads the rows that `line` was laid out in from `laid_out` at `at`, and
// moves `at` past them and the line break after them. A row break may drop
// the spaces where it falls.
std::vector<Row> read_rows(std::string_view laid_out, std::size_t& at, const std::vector<Character>& line,
                           Encoding shown)
{
    std::vector<Row> rows(1);
    std::size_t next = 0;
    while (next < line.size()) {
        const std::string& form = shown == Encoding::utf8 ? line[next].utf8 : line[next].shift_jis;
        if (laid_out.substr(at).starts_with(form)) {
            rows.back().characters.push_back(line[next++]);
            at += form.size();
        } else if (at < laid_out.size() && laid_out[at] == '\n' && !rows.back().characters.empty()) {
            ++at;
            rows.emplace_back();
            while (next < line.size() && is_space(line[next])) {
                rows.back().after_space = true;
                ++next;
            }
            rows.back().start = next;
        } else {
            ADD_FAILURE() << "the rows do not join back into the line at its character " << next;
            at = laid_out.size();
            return rows;
        }
    }
    if (at < laid_out.size()) {
        EXPECT_EQ(laid_out[at], '\n') << "a line runs on into the next";
        ++at;
    }
    return rows;
}

std::size_t columns_of(const std::vector<Character>& line, std::size_t from, std::size_t to, Encoding shown)
{
    return columns_of(std::vector<Character>(line.begin() + static_cast<std::ptrdiff_t>(from),
                                             line.begin() + static_cast<std::ptrdiff_t>(to)),
                      shown);
}

bool half_full(std::size_t columns, std::size_t width)
{
    return columns * 100 >= width * LEAST_FULL_PERCENT;
}

// Checks the break that ends `rows[r]` of `line` on a screen `width`
// columns wide: at a phrase start; or inside a phrase wider than a row (at
// 40 columns and more, only there); or where the row, ended at the start of
// the phrase, would be less than half full; or, before the last row, where
// ending the row there would leave the last row wider than the screen.
void expect_between_phrases(const std::vector<Character>& line, const std::vector<Row>& rows, std::size_t r,
                            std::size_t width, Encoding shown)
{
    const std::size_t start = rows[r].start;
    const std::size_t end = start + rows[r].characters.size();
    if (line[end].starts_phrase) {
        return;
    }
    std::size_t phrase = end;
    while (phrase > 0 && !line[phrase].starts_phrase) {
        --phrase;
    }
    std::size_t after = end;
    while (after < line.size() && !line[after].starts_phrase) {
        ++after;
    }
    if (columns_of(line, phrase, after, shown) > width) {
        return;
    }
    EXPECT_LT(width, 40U) << "row " << r << " breaks inside a phrase that fits in a row";
    if (phrase <= start || !half_full(columns_of(line, start, phrase, shown), width)) {
        return;
    }
    std::size_t rest = phrase;
    while (rest < line.size() && is_space(line[rest])) {
        ++rest;
    }
    EXPECT_TRUE(r + 2 == rows.size() && columns_of(line, rest, line.size(), shown) > width)
        << "row " << r << " breaks inside a phrase, where it could break at its start";
}

struct Case {
    std::size_t width;
    Encoding shown;
};

std::string name_of(const Case& c)
{
    return std::to_string(c.width) + (c.shown == Encoding::utf8 ? "ColumnsUtf8" : "ColumnsCodePage932");
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << name_of(c);
}

class EveryText : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
};

// Pins: at every width, in both counts of columns, for every text: each row
// fits, the rows join back into the line less the spaces a break dropped, no
// row starts or ends where typography forbids, an ASCII word is broken only
// where it is wider than the screen, the menu's options stay whole, rows
// break between phrases as far as they can (at 40 columns and more, always
// where a phrase fits in a row), and of a line broken into rows, every row
// but the last is at least half full (the menu's aside) and the last is no
// narrower than the shortest a last row may be; a rule wider than the
// screen is one row, cut to the width.
TEST_P(EveryText, RowsFitAndBreakWhereAllowed)
{
    const Case c = GetParam();
    const Screen screen{c.width, false};
    for (const CatalogEntry& entry : ALL_TEXTS) {
        SCOPED_TRACE(std::string(entry.name) + " (" + std::string(entry.place) + ")");
        static char out[MOST_LAID_OUT];
        const std::string_view laid_out(out, lay_out(entry.text, c.shown, screen, "", out));
        const std::vector<std::vector<Character>> lines = lines_of(entry.text);
        const bool menu = &entry.text == &MENU_OPTIONS;
        std::size_t at = 0;
        for (const std::vector<Character>& line : lines) {
            const std::size_t from = at;
            if (is_rule(line) && columns_of(line, c.shown) > c.width) {
                const std::string row = rule_row(line, c.width, c.shown) + (&line == &lines.back() ? "" : "\n");
                EXPECT_EQ(laid_out.substr(at, row.size()), row) << "a rule at " << from;
                at += row.size();
                continue;
            }
            const std::vector<Row> rows = read_rows(laid_out, at, line, c.shown);
            if (columns_of(line, c.shown) <= c.width) {
                EXPECT_EQ(rows.size(), 1U) << "a line that fits is broken";
            }
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const std::vector<Character>& row = rows[r].characters;
                const std::size_t width = columns_of(row, c.shown);
                EXPECT_LE(width, c.width) << "row " << r << " at " << from;
                if (r == 0) {
                    continue;
                }
                const std::vector<Character>& above = rows[r - 1].characters;
                const Character& first = row.front();
                const Character& end = above.back();
                EXPECT_FALSE(is_one_of(first.utf8, NEVER_STARTS)) << "row " << r << " starts with " << first.utf8;
                EXPECT_FALSE(is_one_of(end.utf8, NEVER_ENDS)) << "row " << r - 1 << " ends with " << end.utf8;
                if (is_ascii_word(first) && is_ascii_word(end) && !rows[r].after_space) {
                    // Only a word wider than the screen is broken, at the width.
                    EXPECT_EQ(columns_of(above, c.shown), c.width) << "a word broken at row " << r;
                }
                if (menu) {
                    EXPECT_TRUE(row.size() > 1 && first.utf8[0] >= '1' && first.utf8[0] <= '7' && row[1].utf8 == ".")
                        << "the menu broken inside an option at row " << r;
                } else {
                    EXPECT_TRUE(half_full(columns_of(above, c.shown), c.width))
                        << "row " << r - 1 << " is less than half full";
                    expect_between_phrases(line, rows, r - 1, c.width, c.shown);
                }
                if (r + 1 == rows.size()) {
                    EXPECT_GE(width, SHORTEST_LAST_ROW) << "the last row is too short";
                }
            }
        }
        EXPECT_EQ(at, laid_out.size()) << "more was written than the text";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, EveryText,
                         testing::Values(Case{80, Encoding::utf8}, Case{60, Encoding::utf8}, Case{40, Encoding::utf8},
                                         Case{30, Encoding::utf8}, Case{20, Encoding::utf8},
                                         Case{80, Encoding::shift_jis}, Case{60, Encoding::shift_jis},
                                         Case{40, Encoding::shift_jis}, Case{30, Encoding::shift_jis},
                                         Case{20, Encoding::shift_jis}),
                         [](const testing::TestParamInfo<Case>& param) { return name_of(param.param); });

}  // namespace

namespace {

// Pins: on a screen at least as wide as every line, or of unknown width,
// each text is written exactly as it is; where the terminal maps no LF to
// CR LF, every line break, also one that breaks a line into rows, is CR LF;
// and the line ends owed to the screen come first.
TEST(Layout, LineEnds)
{
    static char out[MOST_LAID_OUT];
    std::size_t widest = 0;
    for (const CatalogEntry& entry : ALL_TEXTS) {
        widest = std::max<std::size_t>({widest, entry.text.widest_cells, entry.text.widest_bytes});
    }
    for (const CatalogEntry& entry : ALL_TEXTS) {
        SCOPED_TRACE(std::string(entry.name));
        for (const std::size_t width : {std::size_t{0}, widest, widest + 100}) {
            EXPECT_EQ(std::string_view(out, lay_out(entry.text, Encoding::utf8, {width, false}, "", out)),
                      entry.text.utf8);
            EXPECT_EQ(std::string_view(out, lay_out(entry.text, Encoding::shift_jis, {width, false}, "", out)),
                      entry.text.shift_jis);
        }
        for (const std::size_t width : {std::size_t{0}, std::size_t{20}}) {
            const std::string_view crlf(out, lay_out(entry.text, Encoding::utf8, {width, true}, "\r\n", out));
            EXPECT_TRUE(crlf.starts_with("\r\n"));
            std::string plain;
            for (std::size_t i = 0; i < crlf.size(); ++i) {
                if (crlf[i] == '\n') {
                    EXPECT_TRUE(i > 0 && crlf[i - 1] == '\r') << "a bare LF at " << i;
                } else if (crlf[i] == '\r') {
                    EXPECT_TRUE(i + 1 < crlf.size() && crlf[i + 1] == '\n') << "a bare CR at " << i;
                    continue;
                }
                plain += crlf[i];
            }
            const std::string_view no_cr(out, lay_out(entry.text, Encoding::utf8, {width, false}, "\n", out));
            EXPECT_EQ(plain, no_cr);
        }
    }
}

// Pins: on any screen, however narrow, every text is laid out within its
// bound, each of its characters written once and in order (but for what a
// rule loses to the width), and no row holds more than the width unless it
// is one character that is wider.
TEST(Layout, AnyWidth)
{
    // Twice the bound, so that a text laid out past it shows here, not only
    // to the sanitizer.
    static char out[2 * MOST_LAID_OUT];
    for (const CatalogEntry& entry : ALL_TEXTS) {
        SCOPED_TRACE(std::string(entry.name));
        for (std::size_t width = 1; width <= 90; ++width) {
            for (const bool crlf : {false, true}) {
                const std::size_t count = lay_out(entry.text, Encoding::shift_jis, {width, crlf}, "\r\n", out);
                ASSERT_LE(count, MOST_LAID_OUT);
                std::string joined;
                std::size_t row = 0;
                for (std::size_t i = 2; i < count; ++i) {
                    if (out[i] == '\r' || out[i] == '\n') {
                        row = 0;
                        continue;
                    }
                    joined += out[i];
                    ++row;
                    const auto lead = static_cast<unsigned char>(out[i]);
                    if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
                        joined += out[++i];
                        ++row;
                    }
                    EXPECT_TRUE(row <= width || row <= 2) << "width " << width;
                }
                std::string whole;
                for (const std::vector<Character>& line : lines_of(entry.text)) {
                    if (is_rule(line) && columns_of(line, Encoding::shift_jis) > width) {
                        whole += rule_row(line, std::max(width, line[0].shift_jis.size()), Encoding::shift_jis);
                        continue;
                    }
                    for (const Character& character : line) {
                        whole += character.shift_jis;
                    }
                }
                // The dropped spaces aside, the characters come back in order.
                std::size_t at = 0;
                for (std::size_t i = 0; i < whole.size() && at <= joined.size(); ++i) {
                    if (joined.compare(at, 1, whole, i, 1) == 0) {
                        ++at;
                    } else {
                        EXPECT_TRUE(whole[i] == ' ' || whole.compare(i, 2, "\x81\x40") == 0) << "width " << width;
                        if (whole[i] != ' ') {
                            ++i;
                        }
                    }
                }
                EXPECT_EQ(at, joined.size()) << "width " << width;
            }
        }
    }
}

}  // namespace
