/*
 * Plays lists of input steps through a running game, and loads the steps, the typed lines and the
 * expected output from the transcripts directory. Nearly all of the text is cut up by lines, whose
 * last piece is whatever follows the final separator, so callers have to deal with an empty one.
 * For each row that applies, typing_table passes the text through unescaped and then
 * on_code_page_932, which share one flag per byte telling raw bytes from text. A bad file throws
 * std::runtime_error, while a misbehaving game is recorded as a GoogleTest failure.
 */
#include "harness/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "harness/encoding.h"
#include "texts.h"

namespace play {
namespace {

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Throwing here keeps a missing file from passing for an empty one.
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

// The paths that the typing table may name, and its columns.
constexpr std::string_view typing_paths[] = {"pipe", "terminal", "tmux", "web"};
constexpr std::string_view typing_columns[] = {"typed", "waits", "paths", "how", "what"};

// As this never returns, the hex lambda in unescaped can end with a call to it and no value.
[[noreturn]] void bad_row(std::size_t line, const std::string& fault)
{
    throw std::runtime_error("typing.tsv:" + std::to_string(line) + ": " + fault);
}

// The row's typed text, its \xHH escapes each one raw byte; and whether
// each of its bytes is raw.
std::string unescaped(const std::string& typed, std::vector<bool>& raw, std::size_t line)
{
    const auto hex = [&](char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        // Setting bit 0x20 folds upper case into lower: 'F' (0x46) becomes 'f' (0x66), which gives
        // 102 - 97 + 10 = 15.
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            return (c | 0x20) - 'a' + 10;
        }
        bad_row(line, "\\x needs two hexadecimal digits");
    };
    std::string bytes;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        if (typed.compare(at, 2, "\\x") == 0) {
            if (at + 4 > typed.size()) {
                bad_row(line, "\\x needs two hexadecimal digits");
            }
            // For \x82 this is 8 << 4 | 2 = 130, pushed as one byte with one flag, so that bytes
            // and raw stay the same length. The loop's own increment passes the fourth character
            // of the escape.
            bytes += static_cast<char>(hex(typed[at + 2]) << 4 | hex(typed[at + 3]));
            raw.push_back(true);
            at += 3;
            continue;
        }
        bytes += typed[at];
        raw.push_back(false);
    }
    return bytes;
}

// How many bytes the UTF-8 character that `lead` starts takes.
std::size_t utf8_length(unsigned char lead)
{
    // A lead of 0xE3 gives 3. A stray continuation byte such as 0x81 counts as 1, so the length
    // proves nothing about validity; on_code_page_932 also puts the character through a
    // conversion.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// What a code page 932 terminal sends for `typed` (raw bytes as they are):
// each character's Shift_JIS form where glibc reads it back as the same
// character, else '?'.
std::string on_code_page_932(const std::string& typed, const std::vector<bool>& raw, std::size_t line)
{
    std::string out;
    for (std::size_t at = 0; at < typed.size();) {
        if (raw[at]) {
            out += typed[at++];
            continue;
        }
        const std::size_t length = utf8_length(static_cast<unsigned char>(typed[at]));
        const std::string character = typed.substr(at, length);
        // substr cuts short at the end of the text, so a differing size means a character that
        // lacks its last bytes.
        if (character.size() != length || !converted(character, "UTF-16LE", "UTF-8")) {
            bad_row(line, "the typed text is not UTF-8");
        }
        const std::optional<std::string> form = converted(character, "CP932", "UTF-8");
        // An empty optional never equals character, so a form that cannot be converted back ends
        // up as '?' too.
        const bool round_trip = form && converted(*form, "UTF-8", "CP932") == character;
        out += round_trip ? *form : "?";
        at += length;
    }
    return out;
}

}  // namespace

std::vector<std::string> play_steps(Game& game, const std::vector<std::string>& steps)
{
    // The first entry is what came out before any step, so three steps played give four entries.
    std::vector<std::string> released{take_output(game)};
    for (std::size_t step = 0; step < steps.size(); ++step) {
        if (game.exited) {
            ADD_FAILURE() << "the game exited before step " << step + 1 << " of " << steps.size();
            break;
        }
        released.push_back(send_until_read(game, steps[step]));
    }
    EXPECT_EQ(exit_code(game), 0);
    // Taken after the wait for the exit and joined to the last entry, so parting output adds no
    // entry of its own.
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
    if (std::find(std::begin(typing_paths), std::end(typing_paths), path) == std::end(typing_paths)) {
        throw std::runtime_error("typing.tsv names no path " + std::string(path));
    }
    std::vector<TypedLine> rows;
    std::vector<std::string> whats;
    bool header_seen = false;
    std::size_t number = 0;
    // The number also counts blank lines and comments, to match the line in the file when bad_row
    // reports it. The pieces are strings of their own, so the file's text need not outlive the
    // split.
    for (const std::string& line : lines(transcripts_file("typing.tsv"))) {
        ++number;
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const std::vector<std::string> fields = play::lines(line, "\t");
        if (fields.size() != std::size(typing_columns)) {
            bad_row(number, "a row has " + std::to_string(std::size(typing_columns)) + " fields, split by tabs");
        }
        if (!header_seen) {
            // The field count checked above keeps this comparison, which is given no end for the
            // second range, inside typing_columns.
            if (!std::equal(fields.begin(), fields.end(), std::begin(typing_columns))) {
                bad_row(number, "the header must name the columns typed, waits, paths, how, what");
            }
            header_seen = true;
            continue;
        }
        const std::string& waits = fields[1];
        const std::string& how = fields[3];
        // stoul alone is too lenient: it would wrap "-1" to a huge number and read "3x" as 3.
        if (waits.empty() || waits.find_first_not_of("0123456789") != std::string::npos) {
            bad_row(number, "waits must be a number");
        }
        if (how != "line" && how != "bytes") {
            bad_row(number, "how must be line or bytes");
        }
        bool applies = false;
        // The loop does not stop at a match, so a misspelt path is reported whichever path was
        // asked for.
        for (const std::string& named : lines(fields[2], " ")) {
            if (named != "all" &&
                std::find(std::begin(typing_paths), std::end(typing_paths), named) == std::end(typing_paths)) {
                bad_row(number, "no path " + named);
            }
            applies = applies || named == "all" || named == path;
        }
        const std::string& what = fields[4];
        if (what.empty() || std::find(whats.begin(), whats.end(), what) != whats.end()) {
            bad_row(number, "each row's what must be its own");
        }
        // Recorded before rows of other paths are skipped, so a name must be unique in the whole
        // table.
        whats.push_back(what);
        if (!applies) {
            continue;
        }
        std::vector<bool> raw;
        const std::string typed = unescaped(fields[0], raw, number);
        rows.push_back({.what = what,
                        .utf8 = typed,
                        .code_page_932 = on_code_page_932(typed, raw, number),
                        .waits = std::stoul(waits),
                        .byte_by_byte = how == "bytes"});
    }
    return rows;
}

std::vector<std::string> standard_run()
{
    const std::string keys = transcripts_file("full_run.keys");
    std::vector<std::string> steps = lines(keys);
    // lines returns at least one piece, so back() is valid even for an empty file. Keys "a\nb\n"
    // split into "a", "b" and "", and the empty piece shows that the last key line was ended.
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
    std::string text = transcripts_file(name + ".txt");
    // The first line says what the transcript pins; the file's last line
    // break is its own.
    if (!text.starts_with("# ") || !text.ends_with("\n")) {
        throw std::runtime_error("no transcript " + name);
    }
    // The check above guarantees that find meets a line break. From "# x\ny\n" this keeps "y\n",
    // and pop_back then leaves "y".
    text = text.substr(text.find('\n') + 1);
    text.pop_back();
    return sjis(text);
}

std::vector<std::string> prologue_pages(const Options& options)
{
    Game game = start(options);
    EXPECT_EQ(take_output(game), sjis(text::title));
    std::vector<std::string> pages;
    // A game that exits early gives fewer pages than prologue_length, without a failure recorded
    // here.
    for (std::size_t page = 0; page < prologue_length && !game.exited; ++page) {
        pages.push_back(send_until_read(game, "\n"));
    }
    // The local Game goes out of scope here, which kills the game if it is still running.
    return pages;
}

// "a\n\nb" split at "\n" gives "a", "" and "b", and text without a separator comes back whole.
// line_end must not be empty, as find would then match at the same place forever.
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
