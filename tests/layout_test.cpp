// Every text of the game laid out for screens narrower than its lines, as a
// UTF-8 terminal and a code page 932 one count columns: each text as its
// golden layout has it (tests/transcripts/layouts/, read by a native reader
// and reviewed as a diff when it changes), the rows of lines that were once
// set badly, and the rules of typography at every width: each row fits, the
// rows join back into the line, and no row starts or ends where Japanese
// typography forbids. Widths are measured here with glibc's wcwidth and the
// texts' own bytes, not with the places the layout reads.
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
#include "harness/encoding.h"
#include "harness/names.h"
#include "harness/run.h"
#include "layouts.h"
#include "menu/menu_texts.h"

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

// One character of a text: its UTF-8 and Shift_JIS bytes.
struct Character {
    std::string utf8;
    std::string shift_jis;
};

// The characters of each line of a text, read from both its forms at once.
std::vector<std::vector<Character>> lines_of(const Text& text)
{
    std::vector<std::vector<Character>> lines(1);
    std::size_t u = 0;
    std::size_t s = 0;
    while (u < text.utf8.size()) {
        const auto lead = static_cast<unsigned char>(text.utf8[u]);
        const std::size_t utf8_length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const auto sjis_lead = static_cast<unsigned char>(text.shift_jis[s]);
        const bool pair = (sjis_lead >= 0x81 && sjis_lead <= 0x9F) || (sjis_lead >= 0xE0 && sjis_lead <= 0xFC);
        Character character{std::string(text.utf8.substr(u, utf8_length)),
                            std::string(text.shift_jis.substr(s, pair ? 2 : 1))};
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

// The option of the menu's line that holds its character `at`: where it
// starts and ends, between the spaces that part the options.
std::pair<std::size_t, std::size_t> option_at(const std::vector<Character>& line, std::size_t at)
{
    std::size_t start = at;
    while (start > 0 && !is_space(line[start - 1])) {
        --start;
    }
    std::size_t end = at;
    while (end < line.size() && !is_space(line[end])) {
        ++end;
    }
    return {start, end};
}

std::size_t columns_of(const std::vector<Character>& line, std::pair<std::size_t, std::size_t> part, Encoding shown)
{
    std::size_t width = 0;
    for (std::size_t at = part.first; at < part.second; ++at) {
        width += columns_of(line[at], shown);
    }
    return width;
}

// A width and a form of the golden layouts.
struct Case {
    std::size_t width;
    layouts::Form form;
};

std::string name_of(const Case& c)
{
    return std::to_string(c.width) + (c.form.encoding == Encoding::utf8 ? "ColumnsUtf8" : "ColumnsCodePage932");
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << name_of(c);
}

std::vector<Case> golden_cases()
{
    std::vector<Case> cases;
    for (const layouts::Form& form : layouts::FORMS) {
        for (const std::size_t width : layouts::WIDTHS) {
            cases.push_back({width, form});
        }
    }
    return cases;
}

// A text as laid out, readable: UTF-8 whatever its form.
std::string readable(std::string_view laid_out, Encoding shown)
{
    return shown == Encoding::utf8 ? std::string(laid_out) : play::utf8(laid_out);
}

class EveryText : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
};

// Pins: every text is laid out as its golden layout has it, and the
// transcript has no text that the game does not.
TEST_P(EveryText, AsItsGoldenLayout)
{
    const Case c = GetParam();
    const std::string name = layouts::name(c.width, c.form);
    const auto golden = layouts::read(play::utf8(play::transcript(name)));
    for (const CatalogEntry& entry : ALL_TEXTS) {
        static char out[MOST_LAID_OUT];
        const std::string_view laid_out(out, lay_out(entry.text, c.form.encoding, {c.width, false}, "", out));
        const auto kept = golden.find(entry.name);
        ASSERT_NE(kept, golden.end()) << entry.name << " is not in " << name;
        EXPECT_EQ(readable(laid_out, c.form.encoding), kept->second)
            << entry.name << " (" << entry.place << ") as " << name << " has it";
    }
    EXPECT_EQ(golden.size(), std::size(ALL_TEXTS)) << name << " has texts the game has not";
}

// Expects, at one width in one count of columns, for every text: each row
// fits, the rows join back into the line less the spaces a break dropped, no
// row starts or ends where typography forbids, an ASCII word is broken only
// where it is wider than the screen, an option of the menu only where it is
// wider than a row, and of a line broken into rows, the last is no narrower
// than the shortest a last row may be (from 14 columns up, where every word
// of the texts leaves room for it); a rule wider than the screen is one row,
// cut to the width.
// (Pinned at every width from a phone's narrowest to a wide window's.)
void expect_rows_fit_and_break_where_allowed(std::size_t width_of_screen, Encoding shown)
{
    const Screen screen{width_of_screen, false};
    for (const CatalogEntry& entry : ALL_TEXTS) {
        SCOPED_TRACE(std::string(entry.name) + " (" + std::string(entry.place) + ")");
        static char out[MOST_LAID_OUT];
        const std::string_view laid_out(out, lay_out(entry.text, shown, screen, "", out));
        const std::vector<std::vector<Character>> lines = lines_of(entry.text);
        const bool menu = &entry.text == &MENU_OPTIONS;
        std::size_t at = 0;
        for (const std::vector<Character>& line : lines) {
            const std::size_t from = at;
            if (is_rule(line) && columns_of(line, shown) > width_of_screen) {
                const std::string row = rule_row(line, width_of_screen, shown) + (&line == &lines.back() ? "" : "\n");
                EXPECT_EQ(laid_out.substr(at, row.size()), row) << "a rule at " << from;
                at += row.size();
                continue;
            }
            const std::vector<Row> rows = read_rows(laid_out, at, line, shown);
            if (columns_of(line, shown) <= width_of_screen) {
                EXPECT_EQ(rows.size(), 1U) << "a line that fits is broken";
            }
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const std::vector<Character>& row = rows[r].characters;
                const std::size_t width = columns_of(row, shown);
                EXPECT_LE(width, width_of_screen) << "row " << r << " at " << from;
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
                    EXPECT_EQ(columns_of(above, shown), width_of_screen) << "a word broken at row " << r;
                }
                if (menu && !rows[r].after_space) {
                    EXPECT_GT(columns_of(line, option_at(line, rows[r].start), shown), width_of_screen)
                        << "the menu broken inside an option that fits, at row " << r;
                }
                if (r + 1 == rows.size() && width_of_screen >= 14) {
                    EXPECT_GE(width, SHORTEST_LAST_ROW) << "the last row is too short";
                }
            }
        }
        EXPECT_EQ(at, laid_out.size()) << "more was written than the text";
    }
}

TEST(Layout, RowsFitAndBreakWhereAllowedAtEveryWidth)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const layouts::Form& form : layouts::FORMS) {
        for (std::size_t width = 10; width <= 100; ++width) {
            SCOPED_TRACE(layouts::name(width, form));
            expect_rows_fit_and_break_where_allowed(width, form.encoding);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, EveryText, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<Case>& param) { return name_of(param.param); });

// A line of a text, a width, and the rows that a UTF-8 screen that wide
// shows it in: lines that were once set as a program prints, not as a book
// is set.
struct Setting {
    const char* what;
    std::size_t width;
    std::string_view rows;
};

const Setting SETTINGS[] = {
    {"two rows after a comma, not a word left at a row's end", 40,
     "司祭が亡くなって数年が過ぎた頃、\n彼の遺した日記に手がかりを見つけた。"},
    {"after the comma that follows a word in brackets", 40,
     "私の背丈の半分ほどの「人」が、\nこんな場所に立っている。ありえない。"},
    {"after the second sentence's comma", 40, "「これ」が口を開く。足はこわばり、\n手は凍えたように震えている。"},
    {"after a comma, the word in brackets on the next row", 40,
     "獲物を前にした狩人のように、\nただ「これ」を見据えている。"},
    {"the last comma of three", 40, "そして、この出会いこそが、\nすべての始まりだった。"},
    {"a short row after a comma, not a word left behind", 60,
     "科学とその恩恵を信じる、\nいわば司祭とは反対側の立場にいた私は、"},
    {"the comma halves a line", 60, "変化が目に見えて現れ始めるまで、\nその話を気にも留めていなかった。"},
    {"after a sentence, not inside the next", 80,
     "いや、人ではない。もっと高次で気高い、理解の及ばない存在。\n「あれ」としか呼べない。"},
    {"the word kept whole as one", 70,
     "いや、人ではない。もっと高次で気高い、理解の及ばない存在。\n「あれ」としか呼べない。"},
    {"the word the phrase model cuts kept whole", 54,
     "司祭が亡くなって数年が過ぎた頃、\n彼の遺した日記に手がかりを見つけた。"},
    {"an obligation kept whole, not a row of one kana", 30, "祭壇を修復しなければ\nならない、と。"},
    {"a comma where one fits, not a word cut", 45, "ほとんどの者が、\nすでに死んでしまったのだから。"},
    {"words whole where a row is short", 20, "事実上の\n最高権力者である\n司祭の口から出た\n言葉でなければ。"},
    {"a word whole on a row of its own", 20, "目を逸らす\nことができない。"},
    {"a word whole, the last row long enough", 13, "これが、\n「私」と\n「あれ」との\n出会い\nだった。"},
    {"the maker's name whole", 12, "制作\nゾディマク"},
    {"an option wider than the row broken between its phrases", 14,
     "1.探検に\n行かせる\n2.移動\n3.休む　4.合成\n5.ステータス\n6.エッチする\n7.あきらめる"},
    {"a greeting's words whole", 12, "「はじめ\nまして、\nご主人様！」"},
};

void PrintTo(const Setting& s, std::ostream* out)
{
    *out << s.what << " at " << s.width << " columns";
}

class LinesOnceSetBadly : public testing::TestWithParam<Setting> {};

// Pins: the line, on a screen of its width, is set in these rows: they
// stand in its text as laid out, each a whole row.
TEST_P(LinesOnceSetBadly, AreSetAsABookIs)
{
    const Setting& s = GetParam();
    const std::string_view first_row = s.rows.substr(0, s.rows.find('\n'));
    for (const CatalogEntry& entry : ALL_TEXTS) {
        if (entry.text.utf8.find(first_row) == std::string_view::npos) {
            continue;
        }
        static char out[MOST_LAID_OUT];
        const std::string laid_out(out, lay_out(entry.text, Encoding::utf8, {s.width, false}, "", out));
        EXPECT_NE(("\n" + laid_out + "\n").find("\n" + std::string(s.rows) + "\n"), std::string::npos)
            << entry.name << " is laid out as\n"
            << laid_out;
        return;
    }
    ADD_FAILURE() << "no text holds " << first_row;
}

INSTANTIATE_TEST_SUITE_P(, LinesOnceSetBadly, testing::ValuesIn(SETTINGS), play::name_of<Setting>);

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
