/*
 * Plays a game through a list of keys and loads the stored files that its output is compared with.
 * Transcripts lose their header line first, then either become Shift_JIS to match raw output or
 * are split into rows still in UTF-8. Unreadable files and unknown path names throw, while a game
 * that misbehaves is a test failure and the helper still returns what it gathered.
 */
#include "harness/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/encoding.h"
#include "texts.h"
#include "typing_table.h"

namespace play {
namespace {

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string transcripts_file(const std::string& name)
{
    return read_file(std::string(VARNESHIKA_TRANSCRIPTS) + "/" + name);
}

// A transcript's text: the first line of its file says what it pins, and
// the file's last line break is its own.
std::string transcript_text(const std::string& name)
{
    // A file of "# what\na\nb\n" comes back as "a\nb"; only one line break goes from the end, so
    // an empty last row is kept.
    std::string text = transcripts_file(name + ".txt");
    if (!text.starts_with("# ") || !text.ends_with("\n")) {
        throw std::runtime_error("no transcript " + name);
    }
    text = text.substr(text.find('\n') + 1);
    text.pop_back();
    return text;
}

}  // namespace

std::vector<std::string> play_steps(Game& game, const std::vector<std::string>& steps)
{
    // This first entry, even if empty, keeps back() below valid when `steps` is empty.
    std::vector<std::string> released{take_output(game)};
    for (std::size_t step = 0; step < steps.size(); ++step) {
        if (game.exited) {
            ADD_FAILURE() << "the game exited before step " << step + 1 << " of " << steps.size();
            break;
        }
        released.push_back(send_until_read(game, steps[step]));
    }
    EXPECT_EQ(exit_code(game), 0);
    released.back() += take_output(game);
    EXPECT_EQ(game.error_output, "");
    return released;
}

std::string play_all(Game& game, const std::vector<std::string>& steps)
{
    std::string all;
    for (const std::string& released : play_steps(game, steps)) {
        all += released;
    }
    return all;
}

std::vector<TypedLine> typing_table(std::string_view path)
{
    const auto named = std::find(std::begin(TYPING_PATHS), std::end(TYPING_PATHS), path);
    if (named == std::end(TYPING_PATHS)) {
        throw std::runtime_error("the typing table names no path " + std::string(path));
    }
    // A path's place in TYPING_PATHS is its bit in a row's `paths`: the third path gives 1U << 2 =
    // 4, so a row with 5 applies and one with 3 does not.
    const unsigned bit = 1U << (named - std::begin(TYPING_PATHS));
    std::vector<TypedLine> rows;
    for (const TypingRow& row : TYPING_ROWS) {
        if ((row.paths & bit) != 0) {
            rows.push_back({.what = std::string(row.what),
                            .utf8 = std::string(row.utf8),
                            .code_page_932 = std::string(row.code_page_932),
                            .waits = row.waits,
                            .byte_by_byte = row.byte_by_byte});
        }
    }
    return rows;
}

std::vector<std::string> standard_run()
{
    const std::string keys = transcripts_file("full_run.keys");
    std::vector<std::string> steps = lines(keys);
    // "3\n\n" splits into "3", "" and ""; without the last, the steps are "3\n" and "\n".
    if (!steps.back().empty()) {
        throw std::runtime_error("full_run.keys must end with a line break");
    }
    steps.pop_back();
    for (std::string& step : steps) {
        step += '\n';
    }
    return steps;
}

std::string on_raw_terminal(std::string_view pipe_output)
{
    return "\r\n" + crlf(std::string(pipe_output));
}

std::string transcript(const std::string& name)
{
    return sjis(transcript_text(name));
}

std::string screen_name(Size size)
{
    return "screen_" + std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

std::vector<std::string> transcript_rows(const std::string& name)
{
    return lines(transcript_text(name));
}

std::vector<std::string> prologue_pages(const Options& options)
{
    Game game = start(options);
    EXPECT_EQ(take_output(game), sjis(text::title));
    std::vector<std::string> pages;
    // The title's Enter brings the first page, so the wait after the last page is never ended
    // here.
    for (std::size_t page = 0; page < prologue_length && !game.exited; ++page) {
        pages.push_back(send_until_read(game, "\n"));
    }
    return pages;
}

// "a\n\nb" gives "a", "" and "b", and an empty text one empty line. `line_end` must not be empty,
// since the search moves on only by its length.
std::vector<std::string> lines(std::string_view text, std::string_view line_end)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (auto end = text.find(line_end); end != std::string_view::npos; end = text.find(line_end, from)) {
        out.emplace_back(text.substr(from, end - from));
        from = end + line_end.size();
    }
    out.emplace_back(text.substr(from));
    return out;
}

}  // namespace play
