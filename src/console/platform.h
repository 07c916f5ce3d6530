// What each platform gives the console channel: how input arrives, what the
// output is, and how a text leaves. Everything else of the console is shared
// by every platform (console.cpp, layout.cpp, typed.cpp): what typed input
// counts as, the layout of a text for the screen, and the line ends that a
// terminal's modes leave to the game.
//
// The game reaches these only through console.h, the one door to the
// terminal, so that a platform can be swapped (the tests link one of their
// own) or given more to do without the game changing.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/text.h"

// The screen a text is laid out for (console/layout.h).
struct Screen {
    // Its width in columns; 0 where it is unknown, or no terminal, and
    // nothing is laid out.
    std::size_t width = 0;
    // Every line break is written as CR LF: the terminal maps no LF to CR LF.
    bool crlf = false;
    // Its height in rows; 0 where it is unknown, and no text is shortened.
    std::size_t height = 0;
};

// What the terminal does by itself when a line end is typed: its echo. The
// texts are laid out for an echo that moves to the start of the next row.
struct Echo {
    // Input is typed on a terminal, whose echo the screen depends on; where
    // it is not (a pipe, a file), nothing is owed for what it brings.
    bool typed = false;
    // A typed LF is echoed: the cursor goes down a row...
    bool shows_lf = true;
    // ...and to the start of that row.
    bool lf_returns = true;
};

// What the standard streams are, as the platform finds them at the start.
struct Streams {
    // What typed input arrives in, which the console counts in code page 932
    // bytes whatever it is (console/typed.h). Shift_JIS: the bytes as they
    // come, from pipes, files and code page 932 terminals. UTF-8: a UTF-8
    // terminal, the web page and the Windows console (whose UTF-16 is its
    // platform's own, console/windows_console.h).
    Encoding input = Encoding::shift_jis;
    // What the texts are shown in: Shift_JIS on pipes, files and code page
    // 932 terminals, UTF-8 on a UTF-8 terminal, the web page and the Windows
    // console.
    Encoding output = Encoding::shift_jis;
    // Standard output is a screen (a terminal, the page), whose size and
    // modes are read before each text; else a pipe or a file, which gets
    // the texts as they are.
    bool on_screen = false;
};

// What a terminal is now, as read afresh before each text: its size and
// modes may change between two texts.
struct Terminal {
    // What the texts are laid out for: a width, a height, and line ends
    // written as CR LF.
    Screen screen{};
    Echo echo{};
    // A shell's prompt comes after the run on this screen, so the run ends
    // on a fresh row.
    bool ends_on_fresh_row = false;
};

// Readies the standard streams and says what they are. Called once, before
// anything else.
Streams open_platform();

// What the terminal is now; only asked where open_platform found a screen.
Terminal look_at_terminal();

// Waits until input arrives, then copies up to `size` bytes of it, in the
// encoding open_platform named, into `buffer` and returns how many; 0 at end
// of input or on a read error; or SCREEN_CHANGED.
std::size_t read_input(char* buffer, std::size_t size);

// What read_input returns, with no input, where the screen changed size
// while the game waited (a page's, turned or resized) and the platform has
// taken away what it showed since input last came: the console shows those
// texts again, laid out for the screen as it is now, and waits on.
inline constexpr std::size_t SCREEN_CHANGED = static_cast<std::size_t>(-1);

// Shows `units`, bytes of the encoding that open_platform named, in full;
// a failure is ignored. The console's logic hands over all that it shows at
// once (a text, or two shown together) in one call.
void show_units(std::string_view units);
