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

// The game's output as the transcript of that name pins it (Shift_JIS).
std::string transcript(const std::string& name);

// The prologue's pages as a game started with `options` writes them, one per
// Enter after the title screen's (which must come first).
std::vector<std::string> prologue_pages(const Options& options = {});

// The lines of a text as a screen shows them, split at each line end; the
// last is the one the cursor is left on, empty after a final line end.
std::vector<std::string> lines(std::string_view text, std::string_view line_end = "\n");

}  // namespace play
