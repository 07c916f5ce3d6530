// A platform for testing the console's logic in process: input is handed
// over in the pieces a test chooses, and texts go nowhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/platform.h"

namespace fake {

// What read_input hands over, one entry per call; an empty entry is an end
// of input (as a terminal's Ctrl-D gives). After the last, input ends.
void set_input(std::vector<std::string> deliveries);

// How often read_input has been called.
std::size_t reads();

// A delivery that brings no input: the screen becomes the one
// set_changed_screen gave, and read_input says so (SCREEN_CHANGED).
extern const std::string SCREEN_CHANGE;
void set_changed_screen(const Terminal& changed);

// How many entries shown() had when input last came, and when the screen
// last changed.
std::size_t shown_at_input();
std::size_t shown_at_change();

// The encoding open_platform says the input arrives in (Shift_JIS unless
// set).
void set_input_form(Encoding form);

// What open_platform and look_at_terminal say of the output (a pipe unless
// set: where `on_screen` is false, `terminal` is never asked for), and what
// has been shown, one entry per show_units call.
void set_output(const Terminal& terminal, bool on_screen);
std::vector<std::string>& shown();

}  // namespace fake
