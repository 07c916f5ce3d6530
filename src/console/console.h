// The console channel: the game's only contact with the terminal.
//
// Texts go to standard output, key presses and numbers come from standard
// input. Nothing is reported to the caller: a failed write is ignored, and
// input that ends (or fails, which counts the same) stays ended.
#pragma once

#include <cstdint>

#include "console/text.h"

// Prepares the standard streams; call once, before any other operation.
void open_console();

// Writes one text in full, in the form this terminal shows, before returning.
// On a terminal narrower than its lines, each line is broken into rows that
// fit; where the terminal's modes keep a typed line end from showing as a
// line break, or a wait took a key without one, the text starts on a fresh
// row all the same. On a terminal shorter than what is shown since the last
// wait, the text's runs of empty lines are shortened, so that all of it
// stays in view.
void write_text(const Text& text);

// Writes two texts that are shown together until the next wait, as one text:
// on a short terminal the empty lines of both are shortened together, so
// that the first (a question) stays in view above the second (its options).
void write_texts(const Text& first, const Text& second);

// Ends the run on a fresh row of a terminal, where the shell's prompt comes
// next: a line break after a last text that nothing typed has ended.
void close_console();

// Takes one byte of input and throws it away; returns at once at end of input.
void wait_key();

// Takes one byte of input and returns it, or EOF at end of input.
int take_key();

// Reads one optionally signed decimal number into choice, as "%d" would.
// Returns 1 when a number was stored, 0 when the next byte cannot start one
// (that byte stays pending), EOF at end of input. A number beyond the range
// of choice is read whole and stored as the nearest limit.
int read_choice(std::int32_t& choice);

// Throws away the rest of the current input line, its line break included:
// the first CR or LF.
void discard_line();
