// A text of the game, in each form it is shown in. Every form is fixed when
// the game is built (tools/build_texts.py); nothing is converted at run time.
#pragma once

#include <string_view>

struct Text {
    // Code page 932 with LF line breaks: what pipes, files and code page 932
    // terminals get.
    std::string_view shift_jis;
    // For terminals that expect UTF-8, and for the web page.
    std::string_view utf8;
#if defined(_WIN32)
    // For the Windows console, which shows it right in any code page.
    std::wstring_view utf16;
#endif
};
