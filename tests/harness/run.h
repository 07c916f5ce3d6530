// The standard run and what a run is measured against: the keys of a whole
// run, its transcript, the prologue's pages and the lines of a screen.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "harness/game.h"
#include "scenario/scenario_texts.h"

namespace play {

// The prologue's pages and the waits before the menu (the title screen's and
// one per page), as the game is built.
inline constexpr std::size_t prologue_length = std::size(PROLOGUE_PAGES);
inline constexpr std::size_t waits_before_menu = 1 + prologue_length;

// The standard run (Enter at every wait, 3, Enter) as tests/transcripts/
// full_run.keys spells it: one step per line, each with its line break.
std::vector<std::string> standard_run();

// Plays `steps` one after another, each as send_until_read sends it, to the
// end of the run: the game must still wait before each step, exit with
// status 0 after the last and write nothing on standard error. Returns what
// it released: first what it had shown before the first step, then one entry
// per step (the last with what it wrote as it exited).
std::vector<std::string> play_steps(Game& game, const std::vector<std::string>& steps);

// The same, all that it released in one.
std::string play_all(Game& game, const std::vector<std::string>& steps);

// One row of tests/transcripts/typing.tsv, as typing_table.py checked and
// wrote it (typing_table.h): what a player types at the title screen before
// Enter, and the waits that the line ends.
struct TypedLine {
    // What the row shows, for a failing test's name.
    std::string what;
    // As a UTF-8 terminal sends it, and as a code page 932 one does (which
    // types '?' for a character without a Shift_JIS form); a raw byte of the
    // row is the same byte in both.
    std::string utf8;
    std::string code_page_932;
    // The waits that the line, with its Enter, ends.
    std::size_t waits = 0;
    // Handed over a byte per read, where the path hands bytes over as they
    // come; else as one line.
    bool byte_by_byte = false;
};

// The rows of the typing table that apply on `path` (as the table names its
// paths: "pipe", "terminal", ...).
std::vector<TypedLine> typing_table(std::string_view path);

// What a terminal left raw (no echo, no output processing) is sent for a
// step whose keys ended a line, from what a pipe is sent for it: first the
// line break that no echo showed, then the texts with CR LF line ends.
std::string on_raw_terminal(std::string_view pipe_output);

// The game's output as the transcript of that name pins it (Shift_JIS).
std::string transcript(const std::string& name);

// A terminal's size, in columns and rows.
struct Size {
    unsigned short columns;
    unsigned short rows;
};

// The sizes that the transcripts hold the standard run's screen at, on a
// UTF-8 terminal: those that terminal windows open at, narrower and shorter.
inline constexpr Size screen_sizes[] = {{80, 24}, {60, 20}, {40, 20}, {20, 20}, {80, 10}, {60, 10}, {40, 10}};

// The name of the transcript of the standard run's screen at a size, as
// "screen_80x24".
std::string screen_name(Size size);

// The rows of a screen that the transcript of that name pins (UTF-8).
std::vector<std::string> transcript_rows(const std::string& name);

// The prologue's pages as a game started with `options` writes them, one per
// Enter after the title screen's (which must come first).
std::vector<std::string> prologue_pages(const Options& options = {});

// The lines of a text as a screen shows them, split at each line end; the
// last is the one the cursor is left on, empty after a final line end.
std::vector<std::string> lines(std::string_view text, std::string_view line_end = "\n");

}  // namespace play
