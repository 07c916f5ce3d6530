// The console on the web page: each text goes to the page's terminal in its
// UTF-8 form, and input comes from the page's line editor, which hands over a
// line, in UTF-8, once the player presses Enter; the console's logic counts
// it in code page 932 bytes, as on every terminal. While the game waits for
// input the wasm is suspended (Asyncify) and the browser runs on; nothing
// polls.
//
// This is the one description of the page's Module API: what the page
// (web/page.js) gives each run of the game, createVarneshika(module), whose
// main it then runs (ccall, async):
//   showText(bytes)  puts one write's UTF-8 bytes (a Uint8Array of its own)
//                    on the terminal.
//   takeInput(size)  a promise of at most `size` bytes of input (Uint8Array):
//                    a line at a time, once Enter is pressed; none at end of
//                    input; or null where the terminal changed size while
//                    the game waited and the page has taken away what it
//                    showed since it last gave input: the game then shows
//                    those texts again, laid out for the new size, and asks
//                    again.
//   columns(), rows()  the terminal's width and height now, which each text
//                    is laid out for (none given, or 0: as they are).
#include <emscripten.h>

#include <cstddef>

#include "console/platform.h"

// Copies the UTF-8 bytes out of the wasm memory for the page.
EM_JS(void, hand_text_to_page, (const char* bytes, std::size_t length),
      { Module["showText"](HEAPU8.slice(bytes, bytes + length)); });

// The terminal's width in columns, as the page has it now.
// (Plain enough that neither the C++ formatter nor the preprocessor that
// read this body part one of its operators.)
EM_JS(std::size_t, page_columns, (), {
    const columns = Module["columns"];
    return columns ? columns() : 0;
});

// The terminal's height in rows, as the page has it now.
EM_JS(std::size_t, page_rows, (), {
    const rows = Module["rows"];
    return rows ? rows() : 0;
});

// Suspends the game until the page has input for it, or a screen to show
// again: the page's null becomes -1, which is SCREEN_CHANGED.
EM_ASYNC_JS(std::size_t, take_input_from_page, (char* buffer, std::size_t size), {
    const input = await Module["takeInput"](size);
    if (!input) {
        return -1;
    }
    HEAPU8.set(input, buffer);
    return input.length;
});

Streams open_platform()
{
    // A page has no streams to ready, and its terminal always shows and
    // types UTF-8.
    return {Encoding::utf8, Encoding::utf8, true};
}

std::size_t read_input(char* buffer, std::size_t size)
{
    return take_input_from_page(buffer, size);
}

Terminal look_at_terminal()
{
    // The page's line editor echoes every line end as a terminal does.
    Terminal terminal;
    terminal.screen.width = page_columns();
    terminal.screen.height = page_rows();
    terminal.echo.typed = true;
    return terminal;
}

void show_units(std::string_view units)
{
    hand_text_to_page(units.data(), units.size());
}
