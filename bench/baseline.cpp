// The least a program can do for one scripted run: the game's own texts,
// written with fwrite and fflush at the game's points, and getchar where the
// game reads (Enter at every wait, "3", Enter).
#include <cstdio>

#include "menu/menu_texts.h"
#include "scenario/scenario_texts.h"

static void put(const Text& text)
{
    std::fwrite(text.shift_jis.data(), 1, text.shift_jis.size(), stdout);
    std::fflush(stdout);
}

int main()
{
    put(TITLE_SCREEN);
    std::getchar();
    for (const Text& page : PROLOGUE_PAGES) {
        put(page);
        std::getchar();
    }
    put(SEPARATOR_LINE);
    put(MENU_HEADLINE);
    put(MENU_OPTIONS);
    std::getchar();
    put(ANSWER_REST);
    put(END_NOTICE);
    std::getchar();
    std::getchar();
    return 0;
}
